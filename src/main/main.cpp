#include "lib/run_application.h"

int main()
{
    qvx::run_application();
}
