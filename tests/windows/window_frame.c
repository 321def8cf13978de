/* Prints where a top-level window of the given title lies and how much of
 * it is frame, in screen pixels: "outer X Y W H client X Y W H".
 *
 *     window_frame.exe TITLE
 *
 * Exit code 0: printed; 1: no such window; 2: wrong use. */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fputs("usage: window_frame.exe TITLE\n", stderr);
        return 2;
    }
    HWND window = FindWindowW(NULL, argv[1]);
    if (window == NULL) {
        fputs("no window of that title\n", stderr);
        return 1;
    }
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    POINT corner = {0, 0};
    ClientToScreen(window, &corner);
    printf("outer %ld %ld %ld %ld client %ld %ld %ld %ld\n", outer.left, outer.top,
           outer.right - outer.left, outer.bottom - outer.top, corner.x, corner.y, client.right,
           client.bottom);
    return 0;
}
