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
#include "example_support.h"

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
        rc = inventory_with_event(reader, event, tag, maxTags, RUN_MILLISECONDS);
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
