/*
 * Product entry point: main only calls run_application, then returns zero.
 */
#include "app/run_application.h"

int main()
{
    qvx::run_application();
}
