/*
 * A reader-initiated connection: the application listens on a TCP port, the
 * reader connects to it, and RFID_AcceptConnection turns the accepted socket
 * into a reader handle; from there on it is a reader like any other, here
 * with a short inventory (as inventory_event.c). Port 0 listens on a free
 * port; the line "Listening on HOST:PORT" tells which, so that
 *
 *     accept_connection 127.0.0.1:0 [MAX_TAGS]
 *     rfidlink-sim --connect 127.0.0.1:PORT --tags 5
 *
 * connect the two.
 */
#include <rfidlink/rfidlink.h>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#define RUN_MILLISECONDS 5000u
/* How long to wait for the reader to connect. */
#define ACCEPT_MILLISECONDS 30000

/* Prints the status text and the reader's detail of the failure. */
static int fail(RFID_HANDLE32 reader, const char *what, RFID_STATUS status)
{
    const WCHAR *text = RFID_GetErrorDescriptionW(status);
    ERROR_INFOA info;
    fprintf(stderr, "%s failed: %ls (%u)\n", what, text != NULL ? text : L"unknown status", status);
    if (reader != 0 && RFID_GetLastErrorInfoA(reader, &info) == RFID_API_SUCCESS &&
        info.vendorMessage[0] != '\0')
        fprintf(stderr, "  detail: %s\n", info.vendorMessage);
    return EXIT_FAILURE;
}

/* Splits "HOST:PORT"; the host keeps everything before the last colon. */
static int parse_address(const char *address, char *host, size_t hostSize, uint32_t *port)
{
    const char *colon = strrchr(address, ':');
    char *end = NULL;
    unsigned long value;
    if (colon == NULL || (size_t)(colon - address) >= hostSize)
        return 0;
    value = strtoul(colon + 1, &end, 10);
    if (end == colon + 1 || *end != '\0' || value > 65535)
        return 0;
    memcpy(host, address, (size_t)(colon - address));
    host[colon - address] = '\0';
    *port = (uint32_t)value;
    return 1;
}

static uint64_t now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

static uint32_t ms_left(uint64_t deadline)
{
    const uint64_t now = now_ms();
    return now < deadline ? (uint32_t)(deadline - now) : 0u;
}

static void print_epc(const TAG_DATA *tag)
{
    uint32_t i, length = tag->epcLength < tag->epcCapacity ? tag->epcLength : tag->epcCapacity;
    printf("EPC ");
    for (i = 0; i < length; ++i)
        printf("%02X", tag->epc[i]);
    printf("  antenna %u\n", (unsigned)tag->antennaId);
}

static int run(RFID_HANDLE32 reader, RFID_EVENT_HANDLE event, TAG_DATA *tag, unsigned maxTags)
{
    RFID_STATUS status;
    unsigned count = 0;
    const uint64_t deadline = now_ms() + RUN_MILLISECONDS;

    status = RFID_RegisterEventNotification(reader, TAG_READ_EVENT, event);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_RegisterEventNotification", status);
    /* No filter, every antenna, no trigger: runs until stopped. */
    status = RFID_PerformInventory(reader, NULL, NULL, NULL);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_PerformInventory", status);

    while (count < maxTags && now_ms() < deadline) {
        const uint32_t result = RFID_WaitForEvent(event, ms_left(deadline));
        if (result == RFID_WAIT_FAILED) {
            fprintf(stderr, "RFID_WaitForEvent failed\n");
            RFID_StopInventory(reader);
            return EXIT_FAILURE;
        }
        /* One signal may stand for many tags: take all that are queued. */
        while (count < maxTags && (status = RFID_GetReadTag(reader, tag)) == RFID_API_SUCCESS) {
            print_epc(tag);
            ++count;
        }
        if (status != RFID_API_SUCCESS && status != RFID_API_NO_TAGS_READ)
            return fail(reader, "RFID_GetReadTag", status);
    }

    status = RFID_StopInventory(reader);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_StopInventory", status);
    status = RFID_DeregisterEventNotification(reader, TAG_READ_EVENT);
    if (status != RFID_API_SUCCESS)
        return fail(reader, "RFID_DeregisterEventNotification", status);
    printf("%u tags read\n", count);
    return count > 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

/* Listens on host:port (an IPv4 address) and waits for one connection. */
static int accept_reader(const char *host, uint32_t port)
{
    struct sockaddr_in address;
    socklen_t length = sizeof address;
    struct pollfd listening;
    int one = 1, fd, peer = -1;

    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)port);
    if (inet_pton(AF_INET, host, &address.sin_addr) != 1) {
        fprintf(stderr, "%s is no IPv4 address\n", host);
        return -1;
    }
    fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        perror("socket");
        return -1;
    }
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        bind(fd, (struct sockaddr *)&address, sizeof address) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, (struct sockaddr *)&address, &length) != 0) {
        perror("listening");
        close(fd);
        return -1;
    }
    printf("Listening on %s:%u\n", host, (unsigned)ntohs(address.sin_port));
    fflush(stdout);

    listening.fd = fd;
    listening.events = POLLIN;
    listening.revents = 0;
    if (poll(&listening, 1, ACCEPT_MILLISECONDS) == 1) {
        do
            peer = accept(fd, NULL, NULL);
        while (peer < 0 && errno == EINTR);
        if (peer < 0)
            perror("accept");
    } else {
        fprintf(stderr, "no reader connected\n");
    }
    close(fd);
    return peer;
}

int main(int argc, char **argv)
{
    char host[MAX_PATH];
    uint32_t port;
    unsigned maxTags = 10;
    RFID_HANDLE32 reader = 0;
    RFID_EVENT_HANDLE event;
    TAG_DATA *tag;
    RFID_STATUS status;
    int rc, peer;

    if (argc < 2 || argc > 3 || !parse_address(argv[1], host, sizeof host, &port)) {
        fprintf(stderr, "usage: %s HOST:PORT [MAX_TAGS]\n", argv[0]);
        return 2;
    }
    if (argc == 3 && (maxTags = (unsigned)strtoul(argv[2], NULL, 10)) == 0) {
        fprintf(stderr, "MAX_TAGS must be a positive number\n");
        return 2;
    }

    peer = accept_reader(host, port);
    if (peer < 0)
        return EXIT_FAILURE;
    /* NULL: the default time-out (5 s) and API version 1. */
    status = RFID_AcceptConnection(&reader, peer, NULL, NULL);
    if (status != RFID_API_SUCCESS) {
        /* Refused before the library took the socket over: it is still ours. */
        if (status == RFID_API_INVALID_HANDLE || status == RFID_API_PARAM_ERROR ||
            status == RFID_API_PARAM_OUT_OF_RANGE || status == RFID_API_INVALID_SOCKET ||
            status == RFID_API_CANNOT_ALLOC_MEM)
            close(peer);
        return fail(0, "RFID_AcceptConnection", status);
    }
    printf("Reader connected\n");
    event = RFID_CreateEvent(FALSE, FALSE);
    tag = RFID_AllocateTag(reader);
    if (event == NULL || tag == NULL) {
        fprintf(stderr, "out of memory or descriptors\n");
        rc = EXIT_FAILURE;
    } else {
        rc = run(reader, event, tag, maxTags);
    }

    if (tag != NULL && (status = RFID_DeallocateTag(reader, tag)) != RFID_API_SUCCESS)
        rc = fail(reader, "RFID_DeallocateTag", status);
    /* The registration, if any is left, goes with the connection; close the event after it. */
    status = RFID_Disconnect(reader);
    if (status != RFID_API_SUCCESS)
        rc = fail(0, "RFID_Disconnect", status);
    if (event != NULL && !RFID_CloseEvent(event)) {
        fprintf(stderr, "RFID_CloseEvent failed\n");
        rc = EXIT_FAILURE;
    }
    return rc;
}
