/* Preloaded into the converter by the large-packet benchmark: the
   converter's flushes to the disk become no-ops, so the difference of the
   two timings is what flushing costs. */
int fsync(int fd) {
  (void)fd;
  return 0;
}
int fdatasync(int fd) {
  (void)fd;
  return 0;
}
