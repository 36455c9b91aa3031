/* The smallest program against the packaged library: prints its version. */
#include <rfidlink/rfidlink.h>

#include <stdio.h>

int main(void)
{
    char version[RFID_VERSION_TEXT_LENGTH] = {0};
    if (RFID_GetDllVersionInfoA(version) != RFID_API_SUCCESS) {
        fputs("no version\n", stderr);
        return 1;
    }
    printf("librfidlink %s\n", version);
    return 0;
}
