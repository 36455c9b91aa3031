/*
 * Reader management: logs in to the management interface of a reader of the
 * XML family at HOST:PORT (its web server, not the LLRP port), prints its
 * system information and reader information, and logs out. The password is
 * taken from the environment variable RFIDLINK_RM_PASSWORD, so it never
 * appears on a command line; the user name is USER (default admin).
 *
 *     RFIDLINK_RM_PASSWORD=... management_info HOST:PORT [USER]
 *
 * against rfidlink-sim --port 0 --rm-xml-port PORT --rm-password-env RFIDLINK_RM_PASSWORD.
 */
#include <rfidlink/rfidlink.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Prints the status text and, with a session, the detail of the failure. */
static int fail(RFID_HANDLE32 session, const char *what, RFID_STATUS status)
{
    const WCHAR *text = RFID_GetErrorDescriptionW(status);
    ERROR_INFOA info;
    fprintf(stderr, "%s failed: %ls (%u)\n", what, text != NULL ? text : L"unknown status", status);
    if (session != 0 && RFID_GetLastErrorInfoA(session, &info) == RFID_API_SUCCESS &&
        info.vendorMessage[0] != '\0')
        fprintf(stderr, "  detail: %s\n", info.vendorMessage);
    return EXIT_FAILURE;
}

/* Copies text into a fixed field; refuses what would not fit. */
static int copy_field(char *field, size_t size, const char *text)
{
    const size_t length = strlen(text);
    if (length >= size)
        return 0;
    memcpy(field, text, length + 1);
    return 1;
}

/* Overwrites a secret in a way the compiler does not drop as a dead store. */
static void wipe(char *secret, size_t size)
{
    volatile char *p = secret;
    while (size-- > 0)
        *p++ = '\0';
}

/* Texts come from the reader: control characters are shown escaped, never sent to the terminal. */
static void print_text(const char *label, const char *text)
{
    const unsigned char *p;
    printf("%s: ", label);
    for (p = (const unsigned char *)text; *p != '\0'; ++p) {
        if (*p < 0x20 || *p == 0x7F)
            printf("\\x%02X", (unsigned)*p);
        else
            putchar(*p);
    }
    putchar('\n');
}

static int print_info(RFID_HANDLE32 session)
{
    SYSTEM_INFOA system;
    READER_INFOA info;
    RFID_STATUS status;

    memset(&system, 0, sizeof system);
    status = RFID_GetSystemInfoA(session, &system);
    if (status != RFID_API_SUCCESS)
        return fail(session, "RFID_GetSystemInfoA", status);
    print_text("Reader name", system.readerName);
    print_text("Serial number", system.serialNumber);
    print_text("Software version", system.softwareVersion);
    print_text("Up time", system.upTime);
    printf("CPU: %u%% user, %u%% system\n", (unsigned)system.cpuUser, (unsigned)system.cpuSystem);
    printf("RAM: %u used of %u\n", (unsigned)system.ram.used, (unsigned)system.ram.total);
    printf("Flash: %u used of %u\n", (unsigned)system.flash.used, (unsigned)system.flash.total);

    memset(&info, 0, sizeof info);
    status = RFID_GetReaderInfoA(session, &info);
    if (status != RFID_API_SUCCESS)
        return fail(session, "RFID_GetReaderInfoA", status);
    print_text("Name", info.name);
    print_text("Description", info.description);
    print_text("Location", info.location);
    print_text("Contact", info.contact);
    return EXIT_SUCCESS;
}

int main(int argc, char **argv)
{
    const char *password = getenv("RFIDLINK_RM_PASSWORD");
    const char *user = argc == 3 ? argv[2] : "admin";
    LOGIN_INFOA login;
    RFID_HANDLE32 session = 0;
    RFID_STATUS status;
    int rc;

    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: RFIDLINK_RM_PASSWORD=... %s HOST:PORT [USER]\n", argv[0]);
        return 2;
    }
    if (password == NULL) {
        fprintf(stderr, "set RFIDLINK_RM_PASSWORD to the reader's management password\n");
        return 2;
    }
    memset(&login, 0, sizeof login);
    if (!copy_field(login.hostName, sizeof login.hostName, argv[1]) ||
        !copy_field(login.userName, sizeof login.userName, user) ||
        !copy_field(login.password, sizeof login.password, password)) {
        fprintf(stderr, "host, user or password too long\n");
        wipe(login.password, sizeof login.password);
        return 2;
    }

    /* Plain HTTP; TRUE would log in over HTTPS with the certificate verified. */
    status = RFID_LoginA(&session, &login, RFID_RM_READER_XML, FALSE);
    wipe(login.password, sizeof login.password);
    if (status != RFID_API_SUCCESS)
        return fail(0, "RFID_LoginA", status);
    printf("Logged in to %s as %s\n", argv[1], user);

    rc = print_info(session);

    /* The session ends whatever the reader answers; a failure is still worth telling. */
    status = RFID_Logout(session);
    if (status != RFID_API_SUCCESS)
        rc = fail(0, "RFID_Logout", status);
    return rc;
}
