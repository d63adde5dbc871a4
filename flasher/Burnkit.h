/* Burnkit: programs a meter's firmware from an ELF file over its serial port.
 * The library keeps no state between calls. Set BURNKIT_DEBUG to see its diagnostic texts
 * on stderr. Ports are numbers: COM<n> is resolved through Tremora's ports.conf. */
#ifndef BURNKIT_H
#define BURNKIT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Firmware version of the first meter that answers on COM0..COM255, or a value <= 0:
 * 0 no port could be opened, -7 the last usable port did not answer, otherwise minus the
 * system error of setting up the last port that could be opened. */
int32_t GetDeviceVersion(void);

/* Programs the ELF firmware file at path through the port whose decimal number is port
 * ("3" for COM3). The caller closes the port first. Returns:
 *   0 done; 1 file cannot be opened; 2 shorter than the 52-byte header;
 *   3 port cannot be opened; 4 port settings unreadable; 5 settings not applied;
 *   6, 7 program header beyond the end of the file; 8 segment data cut short;
 *   9 not a firmware image (no 32-bit little-endian ELF, no data for the flash, or data
 *     past its 512 KiB): refused, like 2, 6 and 8, before the meter is erased;
 *   -1 .. -6 the erase exchange failed (-1 also: the port stopped taking data later on, or a
 *   write could not get out within 2 s because the line is stalled). */
int32_t ProgFirmware(const char* path, const char* port);

/* ProgFirmware that also tells how far programming has gone: after every block that left
 * the port, progress(context, blocksSent, blocksTotal) on the calling thread; the checksum
 * frame is the last block. A run that fails midway stops at the count it reached. */
typedef void (*BurnkitProgress)(void* context, int32_t blocksSent, int32_t blocksTotal);
int32_t ProgFirmwareWithProgress(const char* path, const char* port, BurnkitProgress progress, void* context);

#ifdef __cplusplus
}
#endif

#endif
