// Benchmark tool: watches a rectangle of an X screen and prints a line each time its pixels
// change: "<CLOCK_MONOTONIC ms> <hash>". The benchmarks start a program beside it and find the
// first frame that already shows what the program finally settles on.
//
// Usage: quex-frame-grab X Y WIDTH HEIGHT SECONDS [LAST.ppm]   (on $DISPLAY; ends after SECONDS or
// on SIGTERM; with LAST.ppm, the last frame is written there, to look at)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void on_signal(int) { g_stop = 1; }

double now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// FNV-1a over the rectangle's rows.
uint64_t hash_image(const XImage* image) {
  uint64_t h = 1469598103934665603ULL;
  for (int y = 0; y < image->height; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(image->data + y * image->bytes_per_line);
    for (int x = 0; x < image->width * 4; ++x) {
      h ^= row[x];
      h *= 1099511628211ULL;
    }
  }
  return h;
}

// The frame as a binary PPM (the screen's pixels are BGRX).
void write_ppm(const char* path, const XImage* image) {
  FILE* out = std::fopen(path, "wb");
  if (!out) return;
  std::fprintf(out, "P6\n%d %d\n255\n", image->width, image->height);
  for (int y = 0; y < image->height; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(image->data + y * image->bytes_per_line);
    for (int x = 0; x < image->width; ++x) {
      const unsigned char rgb[3] = {row[x * 4 + 2], row[x * 4 + 1], row[x * 4]};
      std::fwrite(rgb, 1, 3, out);
    }
  }
  std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT SECONDS [LAST.ppm]\n", argv[0]);
    return 2;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  const unsigned width = std::strtoul(argv[3], nullptr, 10), height = std::strtoul(argv[4], nullptr, 10);
  const double until = now_ms() + std::atof(argv[5]) * 1000.0;
  Display* display = XOpenDisplay(nullptr);
  if (!display || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "no X display with the shared-memory extension\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  XShmSegmentInfo shm{};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                  nullptr, &shm, width, height);
  if (!image || image->bits_per_pixel != 32) {
    std::fprintf(stderr, "needs a 24- or 32-bit screen\n");
    return 1;
  }
  shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
  shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  shm.readOnly = False;
  XShmAttach(display, &shm);
  shmctl(shm.shmid, IPC_RMID, nullptr);  // gone once both sides detach
  std::signal(SIGTERM, on_signal);
  std::signal(SIGINT, on_signal);
  std::printf("ready %.1f\n", now_ms());
  std::fflush(stdout);
  uint64_t last = 0;
  while (!g_stop && now_ms() < until) {
    const double at = now_ms();
    if (!XShmGetImage(display, RootWindow(display, screen), image, x, y, AllPlanes)) break;
    const uint64_t h = hash_image(image);
    if (h != last) {
      std::printf("%.1f %016llx\n", at, static_cast<unsigned long long>(h));
      std::fflush(stdout);
      last = h;
    }
  }
  if (argc == 7) write_ppm(argv[6], image);
  XShmDetach(display, &shm);
  shmdt(shm.shmaddr);
  XCloseDisplay(display);
  return 0;
}
