/*
 * What the examples share (example_support.c): status reporting, the
 * HOST:PORT argument, a monotonic clock for deadlines, printing tag data,
 * and the inventory loop of an event object.
 */
#ifndef RFIDLINK_EXAMPLE_SUPPORT_H
#define RFIDLINK_EXAMPLE_SUPPORT_H

#include <rfidlink/rfidlink.h>

#include <stddef.h>
#include <stdint.h>

/* Prints the status text and the reader's detail of the failure; EXIT_FAILURE. */
int fail(RFID_HANDLE32 reader, const char *what, RFID_STATUS status);
/* Splits "HOST:PORT" (the host keeps everything before the last colon); 0 when it is not one. */
int parse_address(const char *address, char *host, size_t hostSize, uint32_t *port);
/* Milliseconds of the monotonic clock, and what is left of them until a deadline. */
uint64_t now_ms(void);
uint32_t ms_left(uint64_t deadline);
/* Prints a tag's EPC and antenna. */
void print_epc(const TAG_DATA *tag);
/* Prints the label, then length bytes in hexadecimal, and ends the line. */
void print_hex(const char *label, const uint8_t *bytes, uint32_t length);
/* An inventory read through an event object: EXIT_SUCCESS when tags were read. */
int inventory_with_event(RFID_HANDLE32 reader, RFID_EVENT_HANDLE event, TAG_DATA *tag, unsigned maxTags,
                         uint32_t runMilliseconds);

#endif
