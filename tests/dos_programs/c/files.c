/* Files through bcc's runtime, on the drive its argument names ("A:" or none): stdio writes
 * a file, handles change it in place and read it back, a scratch file is deleted. Prints each
 * step that fails; the exit code is the number of failures. */
#include <stdio.h>
#include <string.h>
#include <fcntl.h>

char name[20], scratch[20];
int failures;

void check(ok, what) int ok; char *what; {
    if (!ok) { printf("failed: %s\n", what); ++failures; }
}

int main(argc, argv) int argc; char **argv; {
    FILE *f; int fd, i; long size; char line[40];
    strcpy(name, argc > 1 ? argv[1] : ""); strcat(name, "LOG.TXT");
    strcpy(scratch, argc > 1 ? argv[1] : ""); strcat(scratch, "SCRATCH.TMP");
    f = fopen(name, "w");
    check(f != 0, "create");
    if (!f) return failures;
    for (i = 0; i < 300; ++i) fprintf(f, "line %d\r\n", i);
    fclose(f);
    fd = open(name, O_RDWR);
    check(fd >= 0, "open");
    check(lseek(fd, 5L, 0) == 5L, "seek");
    check(write(fd, "X", 1) == 1, "write in place");
    size = lseek(fd, 0L, 2);
    check(size == 2890L, "size at the end");
    check(lseek(fd, 881L, 0) == 881L, "seek back");
    check(read(fd, line, 9) == 9 && memcmp(line, "line 99\r\n", 9) == 0, "read");
    close(fd);
    f = fopen(name, "r");
    check(f != 0 && fgets(line, sizeof line, f) != 0 && strcmp(line, "line X\r\n") == 0,
          "read the changed line");
    if (f) fclose(f);
    fd = creat(scratch, 0666);
    check(fd >= 0, "create the scratch file");
    close(fd);
    check(unlink(scratch) == 0, "delete");
    check(open(scratch, O_RDONLY) < 0, "deleted");
    if (!failures) printf("files ok\n");
    return failures;
}
