/* The floor of the whole job: what a plain C program takes to do the work
 * that bench/compare-peers.sh times MOVILEX doing from a key script. It reads
 * the points from a file in the program's own form (a count line, then X Y
 * pairs), fits a polynomial of degree 5 by the normal equations, draws the
 * points joined by lines, the fitted curve, the axes with their ticks, a
 * frame with the range's four numbers and a command bar into a 640x200
 * picture of one bit a pixel, and writes it as the same kind of PNG a shot
 * is: 640x400 (each row twice), a two-colour palette, no row filters, the
 * quickest deflate.
 *
 *   job_floor POINTS_FILE PNG_FILE
 *
 * Nothing of MOVILEX is linked in: only the C library, libm and libpng. */

#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <math.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define WIDTH 640
#define HEIGHT 200
#define ROW_BYTES (WIDTH / 8)
#define MAX_POINTS 512
#define DEGREE 5
#define TERMS (DEGREE + 1)
#define LEFT 96
#define PLOT_WIDTH (WIDTH - 1 - LEFT)
#define PLOT_HEIGHT 175

static unsigned char pixels[HEIGHT][ROW_BYTES];

static void set_pixel(int x, int y) {
  if (x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT)
    pixels[y][x >> 3] |= (unsigned char)(0x80 >> (x & 7));
}

static void line(int x0, int y0, int x1, int y1) {
  const int dx = abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    set_pixel(x0, y0);
    if (x0 == x1 && y0 == y1) return;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

/* Text in cells of 8x8 pixels; each character's pattern is made from its
 * code, which costs what looking up a font does. */
static void text(int column, int row, const char* s) {
  for (; *s; ++s, ++column) {
    if (*s == ' ') continue;
    const unsigned c = (unsigned char)*s;
    for (int i = 0; i < 8; ++i) {
      pixels[row * 8 + i][column] = (unsigned char)((c * 0x9Du + (unsigned)i * 0x3Bu) & 0x7Eu);
    }
  }
}

static int read_points(const char* path, double* x, double* y) {
  FILE* file = fopen(path, "rb");
  if (!file) return -1;
  static char buffer[1 << 16];
  const size_t length = fread(buffer, 1, sizeof buffer - 1, file);
  fclose(file);
  buffer[length] = '\0';
  char* p = buffer;
  const long n = strtol(p, &p, 10);
  if (n < 1 || n > MAX_POINTS) return -1;
  for (long i = 0; i < n; ++i) {
    char* end;
    x[i] = strtod(p, &end);
    if (end == p) return -1;
    y[i] = strtod(end, &p);
    if (end == p) return -1;
  }
  return (int)n;
}

/* The normal equations of the fit, solved by elimination with the largest
 * pivot; the coefficients go lowest power first. */
static int fit(const double* x, const double* y, int n, double* c) {
  double a[TERMS][TERMS + 1] = {{0}};
  for (int i = 0; i < n; ++i) {
    double power[2 * DEGREE + 1];
    power[0] = 1;
    for (int k = 1; k <= 2 * DEGREE; ++k) power[k] = power[k - 1] * x[i];
    for (int r = 0; r < TERMS; ++r) {
      for (int k = 0; k < TERMS; ++k) a[r][k] += power[r + k];
      a[r][TERMS] += power[r] * y[i];
    }
  }
  for (int col = 0; col < TERMS; ++col) {
    int best = col;
    for (int r = col + 1; r < TERMS; ++r) {
      if (fabs(a[r][col]) > fabs(a[best][col])) best = r;
    }
    if (a[best][col] == 0) return -1;
    for (int k = 0; k <= TERMS; ++k) {
      const double t = a[col][k];
      a[col][k] = a[best][k];
      a[best][k] = t;
    }
    for (int r = col + 1; r < TERMS; ++r) {
      const double f = a[r][col] / a[col][col];
      for (int k = col; k <= TERMS; ++k) a[r][k] -= f * a[col][k];
    }
  }
  for (int r = TERMS - 1; r >= 0; --r) {
    double s = a[r][TERMS];
    for (int k = r + 1; k < TERMS; ++k) s -= a[r][k] * c[k];
    c[r] = s / a[r][r];
  }
  return 0;
}

static double polynomial(const double* c, double x) {
  double v = c[DEGREE];
  for (int k = DEGREE - 1; k >= 0; --k) v = v * x + c[k];
  return v;
}

/* The report's figures: each coefficient and the multiple correlation
 * coefficient of the fit as a percentage, as text. */
static void report(const double* x, const double* y, int n, const double* c, char* out,
                   size_t size) {
  double mean = 0;
  for (int i = 0; i < n; ++i) mean += y[i];
  mean /= n;
  double total = 0, residual = 0;
  for (int i = 0; i < n; ++i) {
    const double d = y[i] - polynomial(c, x[i]);
    total += (y[i] - mean) * (y[i] - mean);
    residual += d * d;
  }
  const double r = total > 0 && residual < total ? 100 * sqrt(1 - residual / total) : 0;
  int used = 0;
  for (int k = 0; k < TERMS && used < (int)size; ++k) {
    used += snprintf(out + used, size - (size_t)used, "\tA[%d] = %e\n", k, c[k]);
  }
  if (used < (int)size) snprintf(out + used, size - (size_t)used, "\tR = %f%%\n", r);
}

static void plot(const double* x, const double* y, int n, const double* c) {
  double xmin = x[0], xmax = x[0], ymin = y[0], ymax = y[0];
  for (int i = 1; i < n; ++i) {
    if (x[i] < xmin) xmin = x[i];
    if (x[i] > xmax) xmax = x[i];
    if (y[i] < ymin) ymin = y[i];
    if (y[i] > ymax) ymax = y[i];
  }
  if (xmax == xmin) xmax = xmin + 1;
  if (ymax == ymin) ymax = ymin + 1;
  const double sx = PLOT_WIDTH / (xmax - xmin), sy = PLOT_HEIGHT / (ymax - ymin);
#define PX(v) (LEFT + (int)lround(((v)-xmin) * sx))
#define PY(v) (PLOT_HEIGHT - (int)lround(((v)-ymin) * sy))
  /* The axes through zero where it is in range, with ten ticks each. */
  const int ax = xmin < 0 && xmax > 0 ? PX(0.0) : LEFT,
            ay = ymin < 0 && ymax > 0 ? PY(0.0) : PLOT_HEIGHT;
  line(LEFT, ay, WIDTH - 1, ay);
  line(ax, 0, ax, PLOT_HEIGHT);
  for (int t = 0; t <= 10; ++t) {
    const int tx = LEFT + t * PLOT_WIDTH / 10, ty = t * PLOT_HEIGHT / 10;
    line(tx, PLOT_HEIGHT - 2, tx, PLOT_HEIGHT + 2);
    line(LEFT - 2, ty, LEFT + 2, ty);
  }
  for (int i = 1; i < n; ++i) line(PX(x[i - 1]), PY(y[i - 1]), PX(x[i]), PY(y[i]));
  int last = PY(polynomial(c, xmin));
  for (int px = LEFT + 1; px < WIDTH; ++px) {
    int py = PY(polynomial(c, xmin + (px - LEFT) / sx));
    if (py < 0) py = 0;
    if (py > PLOT_HEIGHT) py = PLOT_HEIGHT;
    line(px - 1, last, px, py);
    last = py;
  }
  /* The frame of the range and the command bar. */
  line(0, 0, 79, 0);
  line(0, 111, 79, 111);
  line(79, 0, 79, 111);
  char number[32];
  const char* names[] = {"X Min.", "X Max.", "Y Min.", "Y Max."};
  const double values[] = {xmin, xmax, ymin, ymax};
  for (int i = 0; i < 4; ++i) {
    text(0, 1 + 3 * i, names[i]);
    snprintf(number, sizeof number, "%.3E", values[i]);
    text(0, 2 + 3 * i, number);
  }
  text(17, 24, "Redraw  -  Cursor  -  Quit  -  Grid");
}

/* The picture is written over an earlier file of its name and then cut to
 * length, as MOVILEX writes a shot: emptying it at the open ("wb") would have
 * ext4 write it out to the disk at its close, a wait that is no part of the
 * work. */
static int write_png(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    return -1;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png ? png_create_info_struct(png) : NULL;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return -1;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, WIDTH, 2 * HEIGHT, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
  png_set_PLTE(png, info, palette, 2);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int row = 0; row < HEIGHT; ++row) {
    png_write_row(png, pixels[row]);
    png_write_row(png, pixels[row]);
  }
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  if (fflush(file) != 0 || ftruncate(fd, ftell(file)) != 0) {
    fclose(file);
    return -1;
  }
  return fclose(file) == 0 ? 0 : -1;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: job_floor POINTS_FILE PNG_FILE\n");
    return 2;
  }
  static double x[MAX_POINTS], y[MAX_POINTS];
  const int n = read_points(argv[1], x, y);
  double c[TERMS];
  if (n < TERMS || fit(x, y, n, c) != 0) {
    fprintf(stderr, "job_floor: %s: no points to fit\n", argv[1]);
    return 1;
  }
  char text_of_report[512];
  report(x, y, n, c, text_of_report, sizeof text_of_report);
  plot(x, y, n, c);
  if (write_png(argv[2]) != 0) {
    fprintf(stderr, "job_floor: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
