/* Functions with known results for the cCdeclCall tests. */
#include <errno.h>
#include <stdint.h>

int32_t add5(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    return a + 2 * b + 3 * c + 4 * d + 5 * e;
}

int32_t answer(void)
{
    return 42;
}

int32_t fail_with_errno(int32_t code)
{
    errno = code;
    return -1;
}

int32_t read_through(const int32_t* p)
{
    return *p;
}
