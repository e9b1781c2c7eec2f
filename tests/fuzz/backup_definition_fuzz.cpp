// Gives the backup check's reading of a definition the text a restored file's schema may hold:
// it must end on any text, and what it answers must read the same when read again (quotes,
// comments and literals taken apart alike both times), or two files could compare by chance.

#include "sql/backup_check.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text = qvx::fuzz::as_text(data, size);
    std::string once = qvx::normalised_definition(text);
    qvx::fuzz::expect(qvx::normalised_definition(once) == once, "reading a definition again changes it");
    return 0;
}
