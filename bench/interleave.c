/* Times commands side by side: each round runs every command once, in an
 * order that turns by one each round, so that a change of the machine's load
 * falls on all of them alike. Prints one line a run:
 *
 *   NAME WALL_US CPU_US MINOR_FAULTS PEAK_KB
 *
 * (wall time and user + system time in microseconds, the minor page faults
 * and the peak resident memory of the process), for bench/compare-peers.sh
 * and bench/benchmark-figures.sh to reduce.
 *
 *   interleave RUNS WARMUPS NAME COMMAND [ARG...] [-- NAME COMMAND [ARG...]]...
 *
 * A command is started directly (no shell) with its output thrown away; one
 * that fails stops everything with its status. */

#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

struct command {
  const char* name;
  char** argv;
};

static double seconds(const struct timeval* t) {
  return (double)t->tv_sec + (double)t->tv_usec / 1e6;
}

/* One run of a command; 0 on success. */
static int run(const struct command* c, int null_fd, int print) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, null_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, null_fd, 2);
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, c->argv[0], &actions, NULL, c->argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    fprintf(stderr, "interleave: cannot start %s: %s\n", c->argv[0], strerror(spawned));
    return -1;
  }
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "interleave: %s failed (status %d)\n", c->name, status);
    return -1;
  }
  if (print) {
    const double wall =
        (double)(end.tv_sec - start.tv_sec) * 1e6 + (double)(end.tv_nsec - start.tv_nsec) / 1e3;
    const double cpu = (seconds(&usage.ru_utime) + seconds(&usage.ru_stime)) * 1e6;
    printf("%s %.1f %.1f %ld %ld\n", c->name, wall, cpu, usage.ru_minflt, usage.ru_maxrss);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr,
            "usage: interleave RUNS WARMUPS NAME COMMAND [ARG...] [-- NAME COMMAND [ARG...]]...\n");
    return 2;
  }
  const int runs = atoi(argv[1]), warmups = atoi(argv[2]);
  struct command commands[64];
  int count = 0;
  for (int i = 3; i < argc && count < 64;) {
    commands[count].name = argv[i++];
    commands[count].argv = &argv[i];
    while (i < argc && strcmp(argv[i], "--") != 0) ++i;
    if (i < argc) argv[i++] = NULL; /* ends this command's arguments */
    if (commands[count].argv[0] == NULL) {
      fprintf(stderr, "interleave: %s has no command\n", commands[count].name);
      return 2;
    }
    ++count;
  }
  const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd < 0) return 2;
  for (int w = 0; w < warmups; ++w) {
    for (int c = 0; c < count; ++c) {
      if (run(&commands[c], null_fd, 0) != 0) return 1;
    }
  }
  for (int r = 0; r < runs; ++r) {
    for (int k = 0; k < count; ++k) {
      if (run(&commands[(r + k) % count], null_fd, 1) != 0) return 1;
    }
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
