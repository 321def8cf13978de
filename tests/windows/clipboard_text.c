/* Prints the text on the Windows clipboard in UTF-8, as it is. A message
 * box of the program puts its title, text and buttons there on Ctrl+C.
 *
 *     clipboard_text.exe           prints it
 *     clipboard_text.exe --empty   empties the clipboard
 *
 * Exit code 0: done; 1: no text on the clipboard; 2: wrong use; 3: the
 * clipboard could not be opened. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
    const int empty = argc == 2 && strcmp(argv[1], "--empty") == 0;
    if (argc > 2 || (argc == 2 && !empty)) {
        fputs("usage: clipboard_text.exe [--empty]\n", stderr);
        return 2;
    }
    /* Binary: the line ends as the clipboard has them. */
    _setmode(_fileno(stdout), _O_BINARY);
    /* Another program may have the clipboard open for a moment. */
    int opened = 0;
    for (int attempt = 0; attempt < 50 && !opened; ++attempt) {
        opened = OpenClipboard(NULL);
        if (!opened) Sleep(20);
    }
    if (!opened) {
        fprintf(stderr, "cannot open the clipboard: error %lu\n", GetLastError());
        return 3;
    }
    if (empty) {
        const int emptied = EmptyClipboard();
        CloseClipboard();
        return emptied ? 0 : 3;
    }
    int code = 1;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t* text = data ? (const wchar_t*)GlobalLock(data) : NULL;
    if (text) {
        int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
        char* utf8 = (char*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)size);
        if (utf8 && WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, size, NULL, NULL) > 0) {
            fwrite(utf8, 1, (size_t)size - 1, stdout);
            code = 0;
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
    return code;
}
