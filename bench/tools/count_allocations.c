/* Counts the program's heap allocations (malloc, calloc, realloc and the aligned forms; operator
 * new goes through malloc) and prints the total on exit. Preloaded into the benchmark:
 *
 *   gcc -O2 -shared -fPIC -o /tmp/count_allocations.so bench/tools/count_allocations.c
 *   LD_PRELOAD=/tmp/count_allocations.so build/bench/vellicor_bench \
 *       --benchmark_filter=BM_SceneLoad --benchmark_min_time=0 --benchmark_repetitions=R
 *
 * With a minimum time of 0 each repetition is one load: the difference between R = 101 and
 * R = 1, divided by 100, is the allocations of one load (and its free). */
#define _GNU_SOURCE
#include <stdatomic.h>
#include <stddef.h>
#include <stdio.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t n, size_t size);
extern void* __libc_realloc(void* p, size_t size);
extern void* __libc_memalign(size_t align, size_t size);

static atomic_ulong allocations;

static void count(void) {
  atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
}

void* malloc(size_t size) {
  count();
  return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
  count();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
  count();
  return __libc_realloc(p, size);
}
void* aligned_alloc(size_t align, size_t size) {
  count();
  return __libc_memalign(align, size);
}
void* memalign(size_t align, size_t size) {
  count();
  return __libc_memalign(align, size);
}
int posix_memalign(void** out, size_t align, size_t size) {
  count();
  *out = __libc_memalign(align, size);
  return *out != NULL ? 0 : 12; /* ENOMEM */
}

__attribute__((destructor)) static void report(void) {
  char line[64];
  const int n =
      snprintf(line, sizeof line, "allocations: %lu\n", (unsigned long)atomic_load(&allocations));
  if (n > 0) (void)!write(2, line, (size_t)n);
}
