/* Prints what a Windows printer driver tells a program about its page, in
 * device pixels: "dpi X Y offset X Y sheet W H printable W H". The offset
 * is where the printable area begins on the sheet; a program's device
 * coordinates (0, 0) are that corner.
 *
 *     printer_caps.exe PRINTER
 *
 * Exit code 0: printed; 2: wrong use; 3: no device context for it. */
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: printer_caps.exe PRINTER\n", stderr);
        return 2;
    }
    HDC dc = CreateDCA("WINSPOOL", argv[1], NULL, NULL);
    if (dc == NULL) {
        fprintf(stderr, "no device context for %s: error %lu\n", argv[1], GetLastError());
        return 3;
    }
    printf("dpi %d %d offset %d %d sheet %d %d printable %d %d\n", GetDeviceCaps(dc, LOGPIXELSX),
           GetDeviceCaps(dc, LOGPIXELSY), GetDeviceCaps(dc, PHYSICALOFFSETX),
           GetDeviceCaps(dc, PHYSICALOFFSETY), GetDeviceCaps(dc, PHYSICALWIDTH),
           GetDeviceCaps(dc, PHYSICALHEIGHT), GetDeviceCaps(dc, HORZRES),
           GetDeviceCaps(dc, VERTRES));
    DeleteDC(dc);
    return 0;
}
