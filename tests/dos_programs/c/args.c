/* Its arguments as bcc's runtime gives them: argc, then each argv on its own line. */
#include <stdio.h>
int main(argc, argv) int argc; char **argv; {
    int i;
    printf("argc %d\n", argc);
    for (i = 0; i < argc; ++i) printf("[%s]\n", argv[i]);
    return argc;
}
