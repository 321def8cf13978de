/* Holds a file open without sharing, as machine-control software may hold
 * the program it runs: no other handle to it can be opened, and it can be
 * neither replaced nor removed. Prints "holding" once the file is open and
 * lets go when its standard input ends or gets a line.
 *
 *     hold_file.exe PATH
 *
 * Exit code 0: held and let go; 2: wrong use; 3: the file could not be
 * opened (the Windows error code is printed). */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fputs("usage: hold_file.exe PATH\n", stderr);
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0 /* no sharing */, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "cannot open the file: error %lu\n", GetLastError());
        return 3;
    }
    fputs("holding\n", stdout);
    fflush(stdout);
    char line[64];
    /* Until a line or the end of input: either means stop. */
    (void)fgets(line, sizeof line, stdin);
    CloseHandle(file);
    return 0;
}
