// The heap's large blocks and free memory on glibc, in a file of their own so that the image decoding can
// call them without the rest of the system services.
#include "platform/System.h"

#include <malloc.h>

void ReturnLargeBlocksWhenFreed()
{
    // A fixed threshold also ends glibc's raising of it to the size of each freed mapped block.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

void ReturnFreeHeapMemory()
{
    malloc_trim(0);
}
