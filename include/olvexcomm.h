/*
 * olvexcomm: payment communication library for POS programs.
 *
 * Every export is a plain function with 32-bit arguments and a signed 32-bit
 * result: 0 or a byte count is success, a negative value is a failure.
 * Windows failures come back as negated system error codes; the POSIX build
 * reports the same numbers.  Buffers are supplied by the caller; each
 * prototype states the size it needs.  Text is 8-bit (the ANSI code page,
 * 949 for the Korean texts the library writes to its logs).
 *
 * On Windows the exports are __stdcall with undecorated names and fixed
 * ordinals; bind by name or by ordinal.  Device replies are posted to the
 * window handle given to an ...AsyncOpen export.  On POSIX a "window" is a
 * message queue made with OlvexCreateWindow (see the end of this header).
 */
#ifndef OLVEXCOMM_H
#define OLVEXCOMM_H

#include <stdint.h>

#if defined(_WIN32)
#define OLVEX_CALL __stdcall
#else
#define OLVEX_CALL
#endif

#ifndef OLVEX_API
#if defined(OLVEXCOMM_BUILDING) && !defined(_WIN32)
#define OLVEX_API __attribute__((visibility("default")))
#else
#define OLVEX_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A window handle: HWND on Windows, an OlvexCreateWindow queue on POSIX. */
typedef void *OLVEX_WINDOW;

/* ---- Result codes ------------------------------------------------------ */
#define OLVEX_OK 0
#define OLVEX_E_FILE_NOT_FOUND (-2)      /* no such port */
#define OLVEX_E_KEYIN_TOO_LONG (-3)      /* key-in number over 1024 characters, or 256, 512, 768, 1024 */
#define OLVEX_E_ACCESS_DENIED (-5)       /* port held by another program */
#define OLVEX_E_PORT_NOT_OPEN (-6)       /* the family's port is not open */
#define OLVEX_E_WRONG_KIND (-13)         /* reply or field of the wrong kind */
#define OLVEX_E_GEN_FAILURE (-31)        /* the system's random source failed */
#define OLVEX_E_INVALID_PARAMETER (-87)  /* null pointer or bad argument */
#define OLVEX_E_PORT_ALREADY_OPEN (-1247)
#define OLVEX_E_TIMEOUT (-1460)          /* no reply in time */
#define OLVEX_E_SOCKET_TIMEOUT (-10060)
#define OLVEX_E_CONNECTION_REFUSED (-10061)

/* ---- Window message bases ---------------------------------------------- */
/* message = base + reply kind; wParam = data length; lParam = address of a
 * library-owned buffer valid until the next reply of that kind.  The base
 * message itself carries trouble reports. */
#define OLVEX_MSG_READER 0x400
#define OLVEX_MSG_PAD 0x464
#define OLVEX_MSG_CAT 0x4C8
#define OLVEX_MSG_QR 0x52D
#define OLVEX_MSG_SPDCAT 0x590
#define OLVEX_MSG_NFC_READER 0x5F4

/* ---- Logging ----------------------------------------------------------- */
/* Daily files "<folder>\<module>.<YYYYMMDD>", default folder ".\olvexcomm"
 * ("./olvexcomm" on POSIX).  A level above 0 enables logging (initially 1).
 * A ...LogPath text of 260 characters or more is refused: the folder stays
 * as it was.  Lines longer than 4095 characters are cut at 4095. */
OLVEX_API int32_t OLVEX_CALL Logging(int32_t level);                 /* returns level */
OLVEX_API int32_t OLVEX_CALL LogDeletion(int32_t days);              /* default folder; 0 */
OLVEX_API int32_t OLVEX_CALL ReaderLogPath(const char *folder);      /* 0 */
OLVEX_API int32_t OLVEX_CALL ReaderLogDeletion(int32_t days);        /* 0 */
OLVEX_API int32_t OLVEX_CALL PadLogPath(const char *folder);
OLVEX_API int32_t OLVEX_CALL PadLogDeletion(int32_t days);
OLVEX_API int32_t OLVEX_CALL CATLogPath(const char *folder);
OLVEX_API int32_t OLVEX_CALL CATLogDeletion(int32_t days);
OLVEX_API int32_t OLVEX_CALL QRLogPath(const char *folder);
OLVEX_API int32_t OLVEX_CALL QRLogDeletion(int32_t days);
OLVEX_API int32_t OLVEX_CALL SPDCATLogPath(const char *folder);
OLVEX_API int32_t OLVEX_CALL SPDCATLogDeletion(int32_t days);
OLVEX_API int32_t OLVEX_CALL NFCReaderLogPath(const char *folder);
OLVEX_API int32_t OLVEX_CALL NFCReaderLogDeletion(int32_t days);
OLVEX_API int32_t OLVEX_CALL CATEmulatorLogPath(const char *folder);
OLVEX_API int32_t OLVEX_CALL CATEmulatorLogDeletion(int32_t days);

/* ---- Hex and Base64 codecs --------------------------------------------- */
/* out: at least 2*length+1 bytes; upper-case digits and a NUL.
 * A negative length is taken as 0. */
OLVEX_API void OLVEX_CALL Binary2HexFunction(const uint8_t *data, int32_t length, char *out);
/* Decodes count bytes; either-case input.  Returns 1 when all were decoded,
 * 0 at the first pair that is not hexadecimal (earlier bytes written). */
OLVEX_API uint8_t OLVEX_CALL Hex2BinaryFunction(const char *hex, uint8_t *out, int32_t count);
/* length at most 3072 (else -87, nothing written); out: 4*ceil(length/3)
 * bytes, no NUL.  Returns the count of characters. */
OLVEX_API int32_t OLVEX_CALL EncodingBase64(const uint8_t *data, int32_t length, char *out);
/* length at most 4096 (else -87); out: 3*length/4 bytes.  Returns the byte
 * count, or -1 for a character outside the alphabet or a length that is not
 * a multiple of 4 (nothing written then). */
OLVEX_API int32_t OLVEX_CALL DecodingBase64(const char *text, int32_t length, uint8_t *out);

/* ---- Card reader ------------------------------------------------------- */
/* Asynchronous style: ReaderAsyncOpen starts a receive thread that posts
 * each reply to the window as OLVEX_MSG_READER + kind (below), wParam the
 * data length, lParam the address of a library buffer holding the data and
 * a NUL, valid until the next reply of that kind or ReaderAsyncClose.
 * Trouble reports come on OLVEX_MSG_READER itself with lParam 0: wParam 0
 * for more than 30 failed reads in a row (an unplugged reader: one report
 * per 31 failed reads for as long as it stays open, the bytes held
 * dropped) or a leading frame with a bad LRC among two received together;
 * -1 no STX (the bytes up to the next STX are dropped and a frame behind
 * them is still delivered), -4 no ETX, -5 bad LRC (all held bytes
 * dropped); -2 for a frame that cannot complete: its length field
 * announces more than the 4096-byte receive buffer (reported once the
 * length is read; the bytes up to the next STX dropped, a frame behind
 * them delivered), or its rest has not come 1 s after its last byte
 * (dropped, so that it cannot take the next reply as its rest).  A read that brings more bytes than the buffer has room for keeps
 * the rest for the next pass: nothing is lost.  Reply data that with the
 * port-name prefix would pass 4095 bytes is cut to 4095.  The reader log
 * shows replies that may carry card data or keys as '*' of their length:
 * every reply but initialization, status, integrity, card status, lock and
 * DCC (card-kind replies may hold the card number's leading digits).
 *
 * Every text argument must be non-null, else -87 and nothing is sent.
 * Commands return 0 when the frame was written, -6 when the reader port is
 * not open, or the negated write error; -87 when the data would pass the
 * 4090 bytes of one frame (nothing written). */
#define OLVEX_MSG_READER_INIT (OLVEX_MSG_READER + 1)         /* 0xD0 */
#define OLVEX_MSG_READER_STATUS (OLVEX_MSG_READER + 2)       /* 0xD1 */
#define OLVEX_MSG_READER_INTEGRITY (OLVEX_MSG_READER + 3)    /* 0xD4 */
#define OLVEX_MSG_READER_CARD_STATUS (OLVEX_MSG_READER + 4)  /* 0xD6 */
#define OLVEX_MSG_READER_CARD_DATA (OLVEX_MSG_READER + 5)    /* 0xD2 D5 D8 D9 F0 56 59 60 */
#define OLVEX_MSG_READER_2ND_GEN (OLVEX_MSG_READER + 6)      /* 0xD3 */
#define OLVEX_MSG_READER_SHARE_KEY (OLVEX_MSG_READER + 7)    /* 0xD7 */
#define OLVEX_MSG_READER_POINT_CARD (OLVEX_MSG_READER + 8)   /* 0x6C */
#define OLVEX_MSG_READER_LOCK (OLVEX_MSG_READER + 9)         /* 0x0D */
#define OLVEX_MSG_READER_CARD_KIND (OLVEX_MSG_READER + 10)   /* 0xF1 */
#define OLVEX_MSG_READER_ONE_CARD (OLVEX_MSG_READER + 11)    /* 0x6A */
#define OLVEX_MSG_READER_ONE_CARD_FB (OLVEX_MSG_READER + 12) /* 0x6B */
#define OLVEX_MSG_READER_POINT_TOTAL (OLVEX_MSG_READER + 13) /* 0x6D */
#define OLVEX_MSG_READER_DCC (OLVEX_MSG_READER + 15)         /* 0x10 */
#define OLVEX_MSG_READER_NFC_SERIAL (OLVEX_MSG_READER + 16)  /* 0x8A */

/* Port and baud rate for later opens; POSIX: port n is the device in the
 * environment variable OLVEXCOMM_COM<n>, else /dev/ttyS<n-1>, and the rate
 * must be a standard one (else the open fails with -87).  0. */
OLVEX_API int32_t OLVEX_CALL ReaderSerialPort(int32_t port, int32_t baud);
/* 1: every reply is preceded by "COM<n>" and the byte 0x1C.  0. */
OLVEX_API int32_t OLVEX_CALL ReaderPortInfoRecv(int16_t flag);
/* 0; -1247 when the port is held (asynchronously or by a synchronous
 * call); else the open error (-2 no such port, -5 busy or denied). */
OLVEX_API int32_t OLVEX_CALL ReaderAsyncOpen(OLVEX_WINDOW window);
/* 0 once the receive thread has ended and closed the port; -6 when not
 * open; -1460 when it did not confirm within 3000 ms (the port stays held,
 * and opens give -1247, until it does). */
OLVEX_API int32_t OLVEX_CALL ReaderAsyncClose(void);

OLVEX_API int32_t OLVEX_CALL ReaderAsyncInitialization(const char *a, const char *b);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncInitialization_DONGHWA(const char *a, const char *b);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncInitialization_ENE(const char *a, const char *b);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncInitialization_TATSNO(const char *a, const char *b);
/* maker "DP", "EN", "TS" as the three above; else its first character is
 * the command code. */
OLVEX_API int32_t OLVEX_CALL ReaderAsyncInitialization_ODT(const char *a, const char *b, const char *maker);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncStatus(const char *a, const char *b, const char *c, const char *d);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncIntegrity(const char *a, const char *b);
/* kind "IC" "FB" "KI" "TC" "QR" "RF" "TO" "PO" "MS"; any other: 0, nothing
 * sent.  "FB": b of 9 characters sends the last IC reply code (or 03),
 * b of 2 characters is sent right-aligned in 9; other lengths -13.  The
 * last IC reply code is the code 1 to 7 of the last 0xD2 reply of two data
 * bytes that the receive thread delivered, cleared by a 0xD5 reply of
 * three or more; these lengths are the reply's own, without the port-name
 * prefix, whether ReaderPortInfoRecv(1) is on or not (a prefixed "05"
 * posts wParam 7 and still sets 5).  Synchronous calls leave it alone. */
OLVEX_API int32_t OLVEX_CALL ReaderAsyncCardData(const char *kind, const char *a, const char *b, const char *seconds);
/* block may be null only with length 0. */
OLVEX_API int32_t OLVEX_CALL ReaderAsync2ndGeneration(const char *a, const char *b, const char *c, const char *d,
                                                      const uint8_t *block, uint32_t length);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncShareKey(const char *model, const char *b, const char *c);
/* seconds: first 2 characters; text: first 32. */
OLVEX_API int32_t OLVEX_CALL ReaderAsyncPointCard(const char *seconds, const char *text);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncUnLock(void);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncLockStatus(void);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncMotorInput(void);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncTITEngInit(void);
/* number over 1024 characters: -3, nothing sent.  It follows one byte with
 * its length's low 8 bits, so a length of 256, 512, 768 or 1024 cannot be
 * sent: -3 too, nothing sent.  An empty number sends neither the byte nor
 * a number. */
OLVEX_API int32_t OLVEX_CALL ReaderAsyncKeyInCardData(const char *number, const char *b, const char *c,
                                                      const char *seconds);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncCardStatus(void);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncCheckCardKind(void);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncCheckCardKindVTR(void);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncCheckCardKindPrefix(void);
/* Appends 32 random digits from the system's strong random source (-31 if
 * it fails); the Rand form sends the caller's text instead.  The 0xD9
 * reply is posted rearranged: 210 bytes (fields counted from the reply
 * data's first byte), after the port-name prefix when that is on; wParam
 * is the prefix's length plus the received data length. */
OLVEX_API int32_t OLVEX_CALL ReaderAsyncCashIC(const char *a, const char *b, const char *seconds, const char *d);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncCashICRand(const char *a, const char *b, const char *seconds, const char *d,
                                                   const char *random);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncMSCardDataLockIn(const char *a, const char *b, const char *seconds);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncSamsungPay(const char *a, const char *b, const char *seconds, const char *d,
                                                   const char *e, const char *f, const char *g, const char *h);
/* Begin with the local time YYMMDDhhmmss; amount first 9 characters, code
 * and seconds first 2, text first 32. */
OLVEX_API int32_t OLVEX_CALL ReaderAsyncPointOneCard(const char *amount, const char *seconds, const char *text);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncPointOneCardFB(const char *code, const char *seconds, const char *text);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncPointCardTotal(const char *seconds, const char *text);
/* currency up to 6 characters ("410" is 0x04 0x10), exponent ("2" is 0x02). */
OLVEX_API int32_t OLVEX_CALL ReaderAsyncDCCTransactionSetting(const char *currency, const char *exponent);
OLVEX_API int32_t OLVEX_CALL ReaderAsyncNFCSerialNumber(const char *a);

/* Synchronous style: each call opens the port, sends the command, waits
 * and closes.  out must hold 4096 bytes (null: -87).  Results: the reply's
 * data length; the open error (-1247 while the asynchronous connection is
 * open); the command's error; -1460 when no reply came in time (the
 * one-reply calls, lock, motor, engine, card status and card kind: -13 for
 * a missing reply or another code).  Limits: 3000 ms (5000 for
 * ReaderCheckCardKindPrefix), or (seconds + 1) * 1000 ms for the calls
 * with a seconds text ("-1": return 0 at once after sending).  Replies the
 * reader sends together are taken one by one within a call: the calls that
 * wait for one kind skip the others (a card status before the card data,
 * say) and find theirs; bytes before an STX or a damaged frame count as a
 * reply of no kind (the calls that take the first reply return their
 * count, out untouched).  What is left when the call ends is dropped. */
OLVEX_API int32_t OLVEX_CALL ReaderInitialization(char *out, const char *a, const char *b);
OLVEX_API int32_t OLVEX_CALL ReaderInitialization_DONGHWA(char *out, const char *a, const char *b);
OLVEX_API int32_t OLVEX_CALL ReaderInitialization_ENE(char *out, const char *a, const char *b);
OLVEX_API int32_t OLVEX_CALL ReaderInitialization_TATSNO(char *out, const char *a, const char *b);
OLVEX_API int32_t OLVEX_CALL ReaderInitialization_ODT(char *out, const char *a, const char *b, const char *maker);
OLVEX_API int32_t OLVEX_CALL ReaderStatus(char *out, const char *a, const char *b, const char *c, const char *d);
OLVEX_API int32_t OLVEX_CALL ReaderIntegrity(char *out, const char *a, const char *b);
OLVEX_API int32_t OLVEX_CALL Reader2ndGeneration(char *out, const char *a, const char *b, const char *c,
                                                 const char *d, const uint8_t *block, uint32_t length);
OLVEX_API int32_t OLVEX_CALL ReaderShareKey(char *out, const char *model, const char *b, const char *c);
OLVEX_API int32_t OLVEX_CALL ReaderCardData(char *out, const char *kind, const char *a, const char *b,
                                            const char *seconds);
OLVEX_API int32_t OLVEX_CALL ReaderMSCardDataLockIn(char *out, const char *a, const char *b, const char *seconds);
/* out gets the 210 bytes of the rearranged reply and a NUL, after the
 * port-name prefix when that is on (the fields are counted from the reply
 * data's first byte); the result is the prefix's length plus the received
 * data length. */
OLVEX_API int32_t OLVEX_CALL ReaderCashIC(char *out, const char *a, const char *b, const char *seconds, const char *d);
OLVEX_API int32_t OLVEX_CALL ReaderCashICRand(char *out, const char *a, const char *b, const char *seconds,
                                              const char *d, const char *random);
OLVEX_API int32_t OLVEX_CALL ReaderPointCard(char *out, const char *seconds, const char *text);
OLVEX_API int32_t OLVEX_CALL ReaderPointOneCard(char *out, const char *amount, const char *seconds, const char *text);
OLVEX_API int32_t OLVEX_CALL ReaderPointOneCardFB(char *out, const char *code, const char *seconds, const char *text);
OLVEX_API int32_t OLVEX_CALL ReaderPointCardTotal(char *out, const char *seconds, const char *text);
OLVEX_API int32_t OLVEX_CALL ReaderKeyInCardData(char *out, const char *number, const char *b, const char *c,
                                                 const char *seconds);
OLVEX_API int32_t OLVEX_CALL ReaderSamsungPay(char *out, const char *a, const char *b, const char *seconds,
                                              const char *d, const char *e, const char *f, const char *g,
                                              const char *h);
OLVEX_API int32_t OLVEX_CALL ReaderUnLock(char *out);
OLVEX_API int32_t OLVEX_CALL ReaderLockStatus(char *out);
OLVEX_API int32_t OLVEX_CALL ReaderMotorInput(char *out);
OLVEX_API int32_t OLVEX_CALL ReaderTITEngInit(char *out);
OLVEX_API int32_t OLVEX_CALL ReaderCardStatus(char *out);
OLVEX_API int32_t OLVEX_CALL ReaderCheckCardKind(char *out);
OLVEX_API int32_t OLVEX_CALL ReaderCheckCardKindVTR(char *out);
OLVEX_API int32_t OLVEX_CALL ReaderCheckCardKindPrefix(char *out);
/* ---- NFC reader -------------------------------------------------------- */
/* The card reader's twin on a port of its own: the same frames, codes,
 * results and buffer sizes as the Reader... exports of the same name, with
 * its own port, state, log files ("olvexcomm.NFCreader", NFCReaderLogPath)
 * and messages.  The card reader and the NFC reader may be open at once on
 * two ports; each style excludes the other within the family (-1247).
 *
 * Messages of NFCReaderAsyncOpen's window.  Card data and second-generation
 * replies come as the card reader's 0x405 and 0x406: tell them apart by
 * the window or by the port-name prefix.  Every other code, 0xD8 (key-in
 * card data) and 0x0D among them, comes on OLVEX_MSG_NFC_READER itself as
 * data; trouble reports come there with lParam 0 (wParam 0 after more than
 * 30 failed reads or for a damaged first frame of two read together, else
 * -1 no STX, -4 no ETX, -5 bad LRC, -2 for a frame that cannot complete),
 * with the card reader's rules for each. */
#define OLVEX_MSG_NFC_INIT (OLVEX_MSG_NFC_READER + 1)        /* 0xD0 */
#define OLVEX_MSG_NFC_STATUS (OLVEX_MSG_NFC_READER + 2)      /* 0xD1 */
#define OLVEX_MSG_NFC_INTEGRITY (OLVEX_MSG_NFC_READER + 3)   /* 0xD4 */
#define OLVEX_MSG_NFC_CARD_STATUS (OLVEX_MSG_NFC_READER + 4) /* 0xD6 */
#define OLVEX_MSG_NFC_CARD_DATA OLVEX_MSG_READER_CARD_DATA   /* 0xD2 D5 F0: 0x405 */
#define OLVEX_MSG_NFC_2ND_GEN OLVEX_MSG_READER_2ND_GEN       /* 0xD3: 0x406 */

OLVEX_API int32_t OLVEX_CALL NFCReaderSerialPort(int32_t port, int32_t baud);
OLVEX_API int32_t OLVEX_CALL NFCReaderPortInfoRecv(int16_t flag);
OLVEX_API int32_t OLVEX_CALL NFCReaderAsyncOpen(OLVEX_WINDOW window);
OLVEX_API int32_t OLVEX_CALL NFCReaderAsyncClose(void);
OLVEX_API int32_t OLVEX_CALL NFCReaderAsyncInitialization(const char *a, const char *b);
OLVEX_API int32_t OLVEX_CALL NFCReaderAsyncStatus(const char *a, const char *b, const char *c, const char *d);
OLVEX_API int32_t OLVEX_CALL NFCReaderAsyncIntegrity(const char *a, const char *b);
/* kind "MS" (0x2C), "IC" (0xC2), "FB" (0xC5, -13 unless b has 2 or 9
 * characters; the nine-character form takes the code of the NFC reader's
 * last two-byte 0xD2 reply), "KI" (0xC8); any other kind: 0, nothing sent. */
OLVEX_API int32_t OLVEX_CALL NFCReaderAsyncCardData(const char *kind, const char *a, const char *b, const char *seconds);
OLVEX_API int32_t OLVEX_CALL NFCReaderAsync2ndGeneration(const char *a, const char *b, const char *c, const char *d,
                                                         const uint8_t *block, uint32_t length);
OLVEX_API int32_t OLVEX_CALL NFCReaderAsyncKeyInCardData(const char *number, const char *b, const char *c,
                                                         const char *seconds);
OLVEX_API int32_t OLVEX_CALL NFCReaderAsyncCardStatus(void);

/* Waits up to timeout_ms for one reply frame on the NFC port, which the
 * caller holds open (an NFC synchronous call's or the asynchronous one's):
 * its code in *code, its data (after the port-name prefix when on) in out,
 * which must hold 4096 bytes.  Returns the data length; for bytes that are
 * no valid frame, their count with *code and out untouched; -1460 after
 * the time-out; -6 when the port is not open; -87 for a null code or out. */
OLVEX_API int32_t OLVEX_CALL NFCReaderSerialRead(uint32_t timeout_ms, uint8_t *code, char *out);

/* Synchronous style, as the Reader... calls of the same name: out holds
 * 4096 bytes.  NFCReaderCardData takes 0xD2, 0xD5, 0xD8, 0x59 and 0x56
 * replies (0xD6 skipped); NFCReaderCardStatus one 0xD6 reply, else -13. */
OLVEX_API int32_t OLVEX_CALL NFCReaderInitialization(char *out, const char *a, const char *b);
OLVEX_API int32_t OLVEX_CALL NFCReaderStatus(char *out, const char *a, const char *b, const char *c, const char *d);
OLVEX_API int32_t OLVEX_CALL NFCReaderIntegrity(char *out, const char *a, const char *b);
OLVEX_API int32_t OLVEX_CALL NFCReaderCardData(char *out, const char *kind, const char *a, const char *b,
                                               const char *seconds);
OLVEX_API int32_t OLVEX_CALL NFCReader2ndGeneration(char *out, const char *a, const char *b, const char *c,
                                                    const char *d, const uint8_t *block, uint32_t length);
OLVEX_API int32_t OLVEX_CALL NFCReaderKeyInCardData(char *out, const char *number, const char *b, const char *c,
                                                    const char *seconds);
OLVEX_API int32_t OLVEX_CALL NFCReaderCardStatus(char *out);

/* ---- Serial port search ------------------------------------------------ */
/* Walk the serial ports the system lists (Windows: the registry's
 * HARDWARE\DEVICEMAP\SERIALCOMM; POSIX: every OLVEXCOMM_COM<n> variable,
 * in port order), store each as the family's port with baud, and send the
 * family's initialization (the two-digit year and "1", 3000 ms): the first
 * port whose device answers with 48 data bytes (not counting the port-name
 * prefix) is returned, else -200.  Ports that are absent, busy, silent or
 * answer otherwise are passed over.  Afterwards the family's port is the
 * one found, or the last one tried.  A port held by the family's own
 * asynchronous connection cannot be searched (its open fails, -1247). */
OLVEX_API int32_t OLVEX_CALL SearchReaderSerialPort(int32_t baud);
OLVEX_API int32_t OLVEX_CALL NFCSearchReaderSerialPort(int32_t baud);

/* ---- Reader key and PIN-block decryption ------------------------------- */
/* The keys come from the key file's [reader] section (maskKey, and the
 * reader's 1024-bit RSA private key); they are read on every call and
 * never logged.  No call keeps anything between calls. */
#define OLVEX_SEED_KEY_TEXT 32        /* characters of a seed key */
#define OLVEX_READER_DATA_TEXT 64     /* characters of SEEDDecryptData's data */
#define OLVEX_PWD_TEXT_MAX 512        /* characters of either DecryptPwdCardNo text */
#define OLVEX_PWD_CLEAR_MAX 64        /* bytes DecryptPwdCardNo may write */
#define OLVEX_KEY_NO_MASK (-4)        /* maskKey missing or malformed in the key file */

/* A fresh session key masked for the reader: exactly 32 upper-case hex
 * characters into out, NO terminator (pass 33 zeroed bytes to use it as
 * text).  0; OLVEX_KEY_NO_MASK or -31 (random source failed), nothing
 * written; -87 for a null out. */
OLVEX_API int32_t OLVEX_CALL GetSeedKey(char *out);
/* Decrypts the 32 bytes (64 hex characters; more are ignored) that the
 * reader encrypted under the seed key's session key.  out receives exactly
 * 32 bytes and NO terminator: the value, then zero bytes from its first
 * space on (a POS program reading it as text must pass 33 zeroed bytes).
 * Returns 32; -1 seed_key shorter than 32 characters (or null); -2 data
 * shorter than 64 characters (or null); -3 the clear text has no space
 * before a NUL, or starts with one (out then holds the 32 clear bytes);
 * OLVEX_KEY_NO_MASK; -87 for a null out.  Hex digits are read pairwise
 * until the first pair that is not hexadecimal; the rest count as zero. */
OLVEX_API int32_t OLVEX_CALL SEEDDecryptData(const char *data, const char *seed_key, char *out);
/* Decrypts a card number or PIN block.  key_block: hex text of one leading
 * byte (not interpreted) and one 128-byte RSA block (PKCS #1 v1.5, type 2)
 * for the reader key pair whose message begins with the 16-byte HIGHT key.
 * data: hex text of one leading byte and at most 64 bytes of HIGHT-CBC
 * ciphertext (zero IV, a pad count in the last clear byte).  out must hold
 * OLVEX_PWD_CLEAR_MAX (64) bytes; it receives the clear bytes, NO
 * terminator.  Returns their count; -200 a text empty or null; -201 the key
 * block is longer than 512 characters, shorter than 258 (the leading byte
 * and one block), does not decrypt, or the key file has no usable reader
 * key; -202 data longer than 512 characters or than 64 ciphertext bytes,
 * or it decrypts to nothing; -87 for a null out. */
OLVEX_API int32_t OLVEX_CALL DecryptPwdCardNo(const char *data, const char *key_block, char *out);

/* ---- Signature/PIN pad ------------------------------------------------- */
/* Asynchronous style: PadAsyncOpen starts a receive thread that posts each
 * reply of the pad to the window, wParam the data length, lParam a library
 * buffer holding the data and a NUL, valid until the next reply that uses
 * the same buffer or PadAsyncClose.  Slots are shared: 1125 and 1145 use
 * one buffer, 1127 and 1146 one, 1129 and OLVEX_MSG_PAD_CARD_DATA one.
 * The messages marked "code+data" carry the reply code as their first byte.
 * OLVEX_MSG_PAD itself (1124) carries:
 *   wParam 0, lParam 0: more than 30 failed reads in a row (an unplugged
 *     pad: one report per 31, for as long as it stays open); a CAT frame
 *     received on the pad's port (dropped, also when more bytes follow it);
 *     the idle watchdog ran out (below); a reply frame with a bad LRC or
 *     ETX that arrived with more bytes behind it (dropped, the rest kept);
 *   wParam -1, -4, -5, lParam 0: no STX, no ETX, bad LRC (bytes dropped up
 *     to the next STX, or all held bytes);
 *   wParam -2, lParam 0: a frame that cannot complete: its length field
 *     announces more than the 4096-byte receive buffer (reported once the
 *     length is read; the bytes up to the next STX dropped, a frame behind
 *     them delivered), or its rest has not come 1 s after its last byte
 *     (dropped, so that it cannot take the next reply as its rest);
 *   wParam n, lParam data: a well-formed reply of a code not listed here.
 * Pen frames (six bytes, marker 0xB1) post OLVEX_MSG_PAD_PEN with wParam 2
 * and lParam pointing at the frame's two data bytes, in a ring of 4096
 * entries of 2 bytes (entry 4095 is followed by entry 0).
 * The pad log shows replies that may carry a PIN block, a key or card data
 * as '*' of their length.
 *
 * Every text must be non-null and every block non-null unless its length
 * is 0 (else -87, nothing sent).  Commands return 0 when the frame was
 * written, -6 when the pad's port is not open, the negated write error, or
 * -1 when the texts and blocks would pass the 4090 data bytes of a frame
 * (nothing sent). */
#define OLVEX_MSG_PAD_ACK (OLVEX_MSG_PAD + 1)          /* 1125: 0x06 */
#define OLVEX_MSG_PAD_PEN (OLVEX_MSG_PAD + 2)          /* 1126: short frame */
#define OLVEX_MSG_PAD_SIGN_DATA (OLVEX_MSG_PAD + 3)    /* 1127: 0xB2 */
#define OLVEX_MSG_PAD_BC (OLVEX_MSG_PAD + 4)           /* 1128: 0xBC */
#define OLVEX_MSG_PAD_PIN (OLVEX_MSG_PAD + 5)          /* 1129: 0xB3 */
#define OLVEX_MSG_PAD_ENC_PIN (OLVEX_MSG_PAD + 6)      /* 1130: 0xB4, 0xE2 */
#define OLVEX_MSG_PAD_B5 (OLVEX_MSG_PAD + 7)           /* 1131: 0xB5 */
#define OLVEX_MSG_PAD_2ND_GEN (OLVEX_MSG_PAD + 15)     /* 1139: 0xD3 */
#define OLVEX_MSG_PAD_RAILPLUS (OLVEX_MSG_PAD + 16)    /* 1140: 0xE4, code+data */
#define OLVEX_MSG_PAD_DCC_CHOICE (OLVEX_MSG_PAD + 17)  /* 1141: 0x54 */
#define OLVEX_MSG_PAD_E3 (OLVEX_MSG_PAD + 18)          /* 1142: 0xE3, code+data */
#define OLVEX_MSG_PAD_TRANSIT (OLVEX_MSG_PAD + 19)     /* 1143: 0x70, 0x71, code+data */
#define OLVEX_MSG_PAD_CASHBEE (OLVEX_MSG_PAD + 20)     /* 1144: 0xE1, code+data */
#define OLVEX_MSG_PAD_READER_INIT (OLVEX_MSG_PAD + 21) /* 1145: 0xD0 */
#define OLVEX_MSG_PAD_INTEGRITY (OLVEX_MSG_PAD + 22)   /* 1146: 0xD4 */
#define OLVEX_MSG_PAD_STATUS (OLVEX_MSG_PAD + 23)      /* 1147: 0xD1 */
#define OLVEX_MSG_PAD_CARD_STATUS (OLVEX_MSG_PAD + 24) /* 1148: 0xD6 */
#define OLVEX_MSG_PAD_DCC (OLVEX_MSG_PAD + 26)         /* 1150: 0x10 */
#define OLVEX_MSG_PAD_TMONEY_PAY_START (OLVEX_MSG_PAD + 27)    /* 1151: 0x7A, code+data */
#define OLVEX_MSG_PAD_TMONEY_PAY_END (OLVEX_MSG_PAD + 28)      /* 1152: 0x7B, code+data */
#define OLVEX_MSG_PAD_TMONEY_CANCEL_START (OLVEX_MSG_PAD + 29) /* 1153: 0x76, code+data */
#define OLVEX_MSG_PAD_TMONEY_CANCEL_END (OLVEX_MSG_PAD + 30)   /* 1154: 0x77, code+data */
#define OLVEX_MSG_PAD_CARD_DATA 1029                   /* 0xD2, 0xD5, 0xF0 (the reader's number) */

/* Port and baud rate for later opens (POSIX: as ReaderSerialPort).  0. */
OLVEX_API int32_t OLVEX_CALL PadSerialPort(int32_t port, uint32_t baud);
/* Walks the serial ports, stores each with baud and runs PadInitialization
 * on it: the first port that answers 0, or -200 (the pad's port then holds
 * the last port tried).  Windows: the ports listed under
 * HKLM\HARDWARE\DEVICEMAP\SERIALCOMM; POSIX: the ports n named by
 * OLVEXCOMM_COM<n> variables, in ascending port order.  Each port without a
 * pad costs up to 3 s. */
OLVEX_API int32_t OLVEX_CALL SearchPadSerialPort(uint32_t baud);
/* 0; -1247 when the port is held; else the open error. */
OLVEX_API int32_t OLVEX_CALL PadAsyncOpen(OLVEX_WINDOW window);
/* 0 once the receive thread has ended and closed the port; -6 when not
 * open; -1460 when it did not confirm within 3000 ms.  Disarms the idle
 * watchdog. */
OLVEX_API int32_t OLVEX_CALL PadAsyncClose(void);
/* Synchronous: opens the port, sends the initialization, waits up to
 * 3000 ms.  0 for an ACK (0x06) or a complete reply without data; the data
 * length of another reply; the count of bytes that made no valid frame;
 * -1460, -1247 while the port is held, or the open or write error. */
OLVEX_API int32_t OLVEX_CALL PadInitialization(void);
/* Kept for old POS programs: ignores its arguments, sends nothing, 0. */
OLVEX_API int32_t OLVEX_CALL PadSignData(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                                         int32_t a6, int32_t a7, int32_t a8, int32_t a9);

/* The pad's own commands; FS is 0x1C.  Data as sent:
 * Initialization "10"; Sign t1 t2 t3 t4 FS t5 FS t6 FS t7; SignData and
 * SignCancel none; PIN t1 t2 t3 FS t4 FS t5 FS t6 FS t7; EncryptedPIN
 * t1 FS t2 t3 t4 t5 t6 FS t7 FS t8 FS t9 FS t10; Message t1 FS t2 FS t3
 * FS t4 FS t5; LineTouch each text followed by FS. */
OLVEX_API int32_t OLVEX_CALL PadAsyncInitialization(void);
OLVEX_API int32_t OLVEX_CALL PadAsyncSign(const char *t1, const char *t2, const char *t3, const char *t4,
                                          const char *t5, const char *t6, const char *t7);
OLVEX_API int32_t OLVEX_CALL PadAsyncSignData(void);
OLVEX_API int32_t OLVEX_CALL PadAsyncSignCancel(void);
OLVEX_API int32_t OLVEX_CALL PadAsyncPIN(const char *t1, const char *t2, const char *t3, const char *t4,
                                         const char *t5, const char *t6, const char *t7);
OLVEX_API int32_t OLVEX_CALL PadAsyncEncryptedPIN(const char *t1, const char *t2, const char *t3, const char *t4,
                                                  const char *t5, const char *t6, const char *t7, const char *t8,
                                                  const char *t9, const char *t10);
OLVEX_API int32_t OLVEX_CALL PadAsyncMessage(const char *t1, const char *t2, const char *t3, const char *t4,
                                             const char *t5);
/* The key block as it is (any bytes); never logged. */
OLVEX_API int32_t OLVEX_CALL PadAsyncShareKey(const uint8_t *block, uint32_t length);
/* block FS t1 t2 t3 t4 t5 FS t6 FS t7 FS t8 FS t9; the block is never
 * logged and the frame buffer is wiped after the write. */
OLVEX_API int32_t OLVEX_CALL PadAsyncEncryptedPIN2(const uint8_t *block, uint32_t length, const char *t1,
                                                   const char *t2, const char *t3, const char *t4, const char *t5,
                                                   const char *t6, const char *t7, const char *t8, const char *t9);
/* number 0 to 99, sent as two digits; other numbers: -1, nothing sent. */
OLVEX_API int32_t OLVEX_CALL PadAsyncPlaySound(int32_t number);
OLVEX_API int32_t OLVEX_CALL PadAsyncLineTouch(const char *t1, const char *t2, const char *t3, const char *t4,
                                               const char *t5, const char *t6);
/* Texts of 2, 3, 10, 3, 10, 32 and 30 characters side by side; the first
 * of another length gives -1, nothing sent. */
OLVEX_API int32_t OLVEX_CALL PadAsyncSelectDCC(const char *t1, const char *t2, const char *t3, const char *t4,
                                               const char *t5, const char *t6, const char *t7);

/* Transit cards.  CashBee and RailPlus: kind "70" or "71" (first two
 * characters) sends the block under code 0x70 or 0x71; any other kind
 * sends the whole kind text and the block under 0xE1 (CashBee) or 0xE4
 * (RailPlus).  T-money: texts of the lengths given (a dash: any), side by
 * side; the first of another length gives -1, nothing sent:
 *   CardState 2, 1; OnlinePayStart 2, 14, 8; OnlinePayEnd 16, 10, 4, 8;
 *   PayCancelStart 2, 14, 8, any; PayCancelEnd 16, 10, 8, any.  The two end
 * commands arm the idle watchdog after the write (also on -6): after 51
 * passes of the receive thread without received bytes (about 10 s of
 * silence in all; bytes in between do not restart the count) one
 * OLVEX_MSG_PAD (0, 0) is posted and the watchdog disarmed. */
OLVEX_API int32_t OLVEX_CALL PadAsyncRailPlusCard(const char *kind, const uint8_t *block, uint32_t length);
OLVEX_API int32_t OLVEX_CALL PadAsyncCashBeeCard(const char *kind, const uint8_t *block, uint32_t length);
OLVEX_API int32_t OLVEX_CALL PadAsyncTMoneyCardState(const char *t1, const char *t2);
OLVEX_API int32_t OLVEX_CALL PadAsyncTMoneyOnlinePayStart(const char *t1, const char *t2,
                                                          const char *t3);
OLVEX_API int32_t OLVEX_CALL PadAsyncTMoneyOnlinePayEnd(const char *t1, const char *t2,
                                                        const char *t3, const char *t4);
OLVEX_API int32_t OLVEX_CALL PadAsyncTMoneyPayCancelStart(const char *t1, const char *t2,
                                                          const char *t3, const char *t4);
OLVEX_API int32_t OLVEX_CALL PadAsyncTMoneyPayCancelEnd(const char *t1, const char *t2,
                                                        const char *t3, const char *t4);

/* The pad's card reader: the card reader's commands on the pad's port,
 * replies as pad messages.  Results as the pad's commands, and: CardData
 * kind "MS" "PO" "TO" "RF" "QR" "TC" "IC" "FB" "KI", any other 0 and
 * nothing sent; "FB" with b of 9 characters sends seven blanks and "03",
 * with b of 2 characters b right-aligned in 9, other lengths -13.  KeyIn:
 * k follows one byte holding its length; k over 1024 characters or of
 * 256, 512, 768 or 1024 characters (the byte would read 0) gives -3,
 * nothing sent. */
OLVEX_API int32_t OLVEX_CALL PadReaderAsyncInitialization(const char *a, const char *b);
OLVEX_API int32_t OLVEX_CALL PadReaderAsyncStatus(const char *a, const char *b, const char *c, const char *d);
OLVEX_API int32_t OLVEX_CALL PadReaderAsyncIntegrity(const char *a, const char *b);
OLVEX_API int32_t OLVEX_CALL PadReaderAsyncCardData(const char *kind, const char *a, const char *b, const char *c);
OLVEX_API int32_t OLVEX_CALL PadReaderAsyncKeyInCardData(const char *k, const char *a, const char *b,
                                                         const char *c);
OLVEX_API int32_t OLVEX_CALL PadReaderAsync2ndGeneration(const char *a, const char *b, const char *c,
                                                         const char *d, const uint8_t *block, uint32_t length);
OLVEX_API int32_t OLVEX_CALL PadReaderAsyncCardStatus(void);
/* currency ("410" is 0x04 0x10) and exponent ("2" is 0x02). */
OLVEX_API int32_t OLVEX_CALL PadReaderAsyncDCCTransactionSetting(const char *currency, const char *exponent);
/* Synchronous: open, send, wait (c + 1) seconds (c the last text), close.
 * out must hold 4096 bytes (null: -87).  CardData takes a reply 0xD2,
 * 0xD5, 0xD8, 0x59 or 0x56 (0xD6 passed over silently, others logged and
 * passed over); KeyIn the first reply with data.  The data length with the
 * data and a NUL in out; -1460 when no such reply came in time (also when
 * only passed-over replies came; out untouched); -1247 while the port is
 * held; the open, command or read error. */
OLVEX_API int32_t OLVEX_CALL PadReaderCardData(char *out, const char *kind, const char *a, const char *b,
                                               const char *c);
OLVEX_API int32_t OLVEX_CALL PadReaderKeyInCardData(char *out, const char *k, const char *a, const char *b,
                                                    const char *c);

/* ---- CAT terminal ------------------------------------------------------ */
/* One serial port serves the CAT in two roles.  Network side: the receive
 * thread answers the CAT's handshake (CR -> "DESTINATION", destination
 * message -> "ENQ", the text "ACK" -> "EOT"; the prefixes "DLE" and
 * 10 10 10 are stripped) and relays each approval telegram (STX ... ETX and
 * two trailer bytes) to the host named by the destination message with
 * Request (kind 6, 20000 ms, OLVEX_FLAG_TEXT_HANDSHAKE, encrypted framing),
 * writing the host's answer back to the CAT.  The POS takes no part in it.
 * The destination message is 21 or 22 bytes, "S<host>:<port>E" after one
 * (21) or two (22) leading characters: the host must be a dotted IPv4
 * address of at most 20 characters and the port 1 to 65535 (at most 6
 * digits); bytes that begin with STX are a telegram, never a destination.
 * Any other destination is refused (logged, "ENQ" still sent)
 * and clears the one held, so no telegram is relayed until a good one
 * comes; a telegram without a destination is not relayed either.  The
 * destination is forgotten when the connection closes.
 *
 * POS link: everything else is posted to the window.
 *   OLVEX_MSG_CAT_DATA, wParam 6: a short frame (pen position; lParam: the
 *     six bytes as received, kept in a ring of 4096 entries); its x (offset
 *     2) and y (offset 3) go to the signature point store.
 *   OLVEX_MSG_CAT_DATA, wParam 1: a lone ACK (lParam: 06 and a NUL).
 *   OLVEX_MSG_CAT_DATA, wParam LEN + 6: a CAT frame STX, four ASCII length
 *     digits, data, ETX, LRC (lParam: the whole frame and a NUL, valid until
 *     the next frame).
 *   OLVEX_MSG_CAT, lParam 0: a CAT frame with wParam -1 no STX (the bytes
 *     up to the next STX dropped, the rest examined), -4 no ETX, -5 bad LRC
 *     (dropped; also when more bytes came behind the frame, which are then
 *     examined); -2 for a frame whose length field announces more than the
 *     4096-byte buffer holds (reported as soon as the length is read,
 *     dropped up to the next STX), and for the start of a frame left
 *     unfinished while the line stays quiet for about a second (five reads
 *     without a byte; dropped).  Bytes that make no message at all are
 *     logged and dropped up to the next STX; other bytes left waiting on a
 *     quiet line that long are dropped without a message.
 * A CAT frame held with exactly one byte behind it has the shape of an
 * approval telegram (STX ... ETX and two bytes) and is taken as one (not
 * posted).  A port that fails (the CAT unplugged) is not reported: the
 * thread tries again every millisecond without logging each failure, and
 * the POS program closes and opens the link once the CAT is back.
 * A short frame split across reads is kept until it is whole.  The 8-byte
 * CAT frame carrying the one data byte '9' clears the signature point
 * store (and is posted); the 8-byte pad initialisation frame (0xA0 at
 * offset 3) is dropped.  A lone NAK is held until more bytes come or the
 * line has been quiet for about a second (it is not posted).  The signature point store holds 8192 points; further
 * points are dropped until it is cleared (by the '9' frame or by
 * CATAsyncSaveToBitmap).  In the "olvexcomm.cat" log every byte from
 * the first STX on (telegrams, CAT frames) is written as '*'.  While a relay runs (up to 20 s plus
 * the connect attempts) nothing is read from the CAT. */
#define OLVEX_MSG_CAT_DATA (OLVEX_MSG_CAT + 1) /* 1225 */
#define OLVEX_CAT_SIGNATURE_POINTS 8192

/* Port and baud rate for later opens (as ReaderSerialPort).  0. */
OLVEX_API int32_t OLVEX_CALL CATSerialPort(int32_t port, uint32_t baud);
/* 0; -1247 when already open (also by a blocking call); else the open
 * error. */
OLVEX_API int32_t OLVEX_CALL CATAsyncOpen(OLVEX_WINDOW window);
/* 0 once the thread has closed the port; -6 when not open; -1460 when it
 * did not confirm within 3000 ms (it may be inside a relay: the port stays
 * held until it ends). */
OLVEX_API int32_t OLVEX_CALL CATAsyncClose(void);
/* Writes length bytes unchanged: 0, -6 when not open, the write error;
 * -87 for null bytes or a length below 1. */
OLVEX_API int32_t OLVEX_CALL CATAsyncWrite(const uint8_t *bytes, int32_t length);
/* Writes the bytes and one LRC byte, the XOR of all bytes but the first;
 * length 1 to 4095 (else -87, nothing written). */
OLVEX_API int32_t OLVEX_CALL CATAsyncWriteLRC(const uint8_t *bytes, int32_t length);

/* Printing on the CAT's receipt printer (ESC/POS) through the open
 * connection; nothing is awaited.  Results: 0 or the write error (-6 when
 * not open).
 * PrintString: ESC ! mode, the text, LF, ESC ! 0; mode from attributes
 * 0x02 -> 0x20, 0x04 -> 0x10, 0x08 -> 0x08, 0x10 -> 0x80 (0x01 adds
 * nothing).  Text at most 4093 characters (else -87); the result is that
 * of the final ESC ! 0.
 * PrintBarCode: CODE128, centred, text below, height 64, module 2; text at
 * most 255 characters (else -87); the result is that of the last LF.
 * PrintLineFeed: count LF bytes, one write each; 0 for a count below 1.
 * PrintImage: a Windows BMP file, 1 bit per pixel, uncompressed, bottom-up
 * (palette index 0 prints), as a raster image after margin 0x00 bytes per
 * row (a negative margin: -87), double width and height when quadruple is
 * 1 or more; then LF, three LF (PrintImageLineFeed: lines LF when above 0) and
 * left justification.  -203 when the file cannot be read or its headers
 * do not hold together: not 1 bit per pixel, compressed, a width or
 * height of 0 or above 65535 raster bytes or rows, an image size below
 * stride x height, pixel data past the end of the file, or a raster of
 * more than 1 MiB.
 * SaveToBitmap: writes the signature point store as a 128 x 64 1-bit BMP
 * (1086 bytes; y = 0 is the top line; points outside the field are not
 * drawn) and clears the store: 0; -102 when the store is empty; -203 when
 * the file cannot be created (the points are kept). */
#define OLVEX_CAT_NO_POINTS (-102)
#define OLVEX_CAT_FILE_ERROR (-203)
OLVEX_API int32_t OLVEX_CALL CATAsyncPrintString(const char *text, int16_t attributes);
OLVEX_API int32_t OLVEX_CALL CATAsyncPrintBarCode(const char *text);
OLVEX_API int32_t OLVEX_CALL CATAsyncPrintPaperCut(void);
OLVEX_API int32_t OLVEX_CALL CATAsyncPrintLineFeed(int32_t count);
OLVEX_API int32_t OLVEX_CALL CATAsyncPrintImage(const char *path, int32_t margin, int32_t quadruple);
OLVEX_API int32_t OLVEX_CALL CATAsyncPrintImageLineFeed(const char *path, int32_t margin, int32_t quadruple,
                                                        int32_t lines);
OLVEX_API int32_t OLVEX_CALL CATAsyncSaveToBitmap(const char *path);

/* Blocking exchanges: each call opens the CAT port itself (-1247 while the
 * asynchronous connection holds it), writes, waits and closes.
 * CATWriteRead: out (4096 bytes) gets the first burst that arrives within
 * 300 ms, no NUL added: its length, or -1460.
 * CATWriteReadSync: with lrc 1 an LRC byte is appended (length 1 to 4095).
 * When the command's byte at offset 5 is '0' or 0x10 no answer is awaited:
 * kind "00", result 2.  Otherwise it waits (wait seconds + 1) x 1000 ms for
 * a CAT frame, skipping the progress frames '1' '2' '6' '9' ':' and other
 * unknown one-byte frames; kind (3 bytes) gets "NE" for a frame longer than
 * 8 bytes whose data begin with NE, "00" for another long frame, and for
 * an 8-byte frame by its data byte: 0x10 XA, 0x06 XB, 0x15 XC, '4' XD,
 * '5' XE, '7' XF, 'X' XG, 'Y' XH, 'y' XI, 'I' XJ, 'i' XK, 'Z' XL, 'z' XM.
 * data (4097 bytes) gets the frame and a NUL; the result is the number of
 * bytes held when the frame was taken (bytes that came behind it are
 * counted but not copied: zero bytes stand there).  -1460 at the deadline
 * (a lone ACK or NAK does not end the wait).  Bytes before an STX are
 * dropped up to it; malformed frames are dropped.  Short frames met while
 * waiting go to the signature point store; nothing is posted. */
OLVEX_API int32_t OLVEX_CALL CATWriteRead(uint8_t *out, const uint8_t *bytes, int32_t length);
OLVEX_API int32_t OLVEX_CALL CATWriteReadSync(char *kind, uint8_t *data, const uint8_t *bytes, int32_t length,
                                              const char *wait_seconds, int32_t lrc);

/* ---- CAT emulator ------------------------------------------------------ */
/* A second CAT line that only relays: on its own port and state (so it
 * runs beside the CAT link) it answers the handshake and relays telegrams
 * exactly as the CAT link does, and passes nothing to the POS: short
 * frames, lone ACKs and CAT frames are dropped, no message is posted (the
 * window is stored, never used).  Bytes left waiting on a quiet line and a
 * failing port are treated as on the CAT link.  Logs
 * "olvexcomm.catEmulator". */
OLVEX_API int32_t OLVEX_CALL CATEmulatorSerialPort(int32_t port, uint32_t baud);
/* As CATAsyncOpen. */
OLVEX_API int32_t OLVEX_CALL CATEmulatorAsyncOpen(OLVEX_WINDOW window);
/* As CATAsyncClose. */
OLVEX_API int32_t OLVEX_CALL CATEmulatorAsyncClose(void);

/* ---- SPDCAT terminal --------------------------------------------------- */
/* The terminal sends frames STX, LEN (2 bytes, big-endian), body (LEN - 2
 * bytes), ETX, a 2-byte trailer (LEN + 4 bytes in all, at least 9; the
 * library neither checks nor builds the trailer and leaves the body to the
 * POS program), and acknowledges with runs of four ACK (0x06) or four NAK
 * (0x15) bytes.  SPDCATAsyncOpen starts a receive thread that posts three
 * messages.  OLVEX_MSG_SPDCAT_FRAME: wParam the frame length, lParam a
 * library buffer with the whole frame (STX through trailer) and a NUL,
 * valid until 16 more frames have arrived or SPDCATAsyncClose (frames that
 * arrive together each keep their own buffer); the thread writes the ACK
 * run back at once.  OLVEX_MSG_SPDCAT_ACK: wParam 0, lParam 0, the
 * terminal's ACK run.  OLVEX_MSG_SPDCAT, lParam 0: wParam -15 for the
 * terminal's NAK run (write the frame again if it is wanted); -1 for bytes
 * that do not begin with STX (reported once; the bytes up to the next STX
 * are dropped and a frame behind them is delivered); -4 for no ETX at
 * LEN + 1 (every held byte dropped, a frame that came with it too); -2 for
 * a frame announced longer than the 4096-byte receive buffer (reported as
 * soon as the length is read, dropped up to the next STX, so a frame
 * behind it is delivered), and for a frame left unfinished while the line
 * stays quiet for about a second (five reads without a byte; dropped, so
 * that it cannot swallow the next frame).  A port that fails (the terminal
 * unplugged) is not reported: the thread tries again every millisecond;
 * close and open once the terminal is back.  Runs
 * and frames that arrive together are taken one after the other, in
 * order; bytes that may still become a frame (fewer than 9, or fewer than
 * LEN + 4) wait for more.  The library never sends a NAK by itself.  The
 * log shows a frame's STX, length, ETX and trailer, and its body as '*'.
 * Port and baud rate as for the card reader. */
#define OLVEX_MSG_SPDCAT_FRAME (OLVEX_MSG_SPDCAT + 1) /* a frame */
#define OLVEX_MSG_SPDCAT_ACK (OLVEX_MSG_SPDCAT + 2)   /* ACK run */

OLVEX_API int32_t OLVEX_CALL SPDCATSerialPort(int32_t port, int32_t baud); /* 0 */
/* 0; -1247 when already open; else the open error (-2 no such port). */
OLVEX_API int32_t OLVEX_CALL SPDCATAsyncOpen(OLVEX_WINDOW window);
/* 0 once the receive thread has ended and closed the port; -6 when not
 * open; -1460 when it did not confirm within 3000 ms. */
OLVEX_API int32_t OLVEX_CALL SPDCATAsyncClose(void);
/* Writes length bytes unchanged in one write: 0, -6 when the port is not
 * open, or the write error; -87 for a negative length or null bytes with
 * a length above 0.  The log shows the bytes as for received frames. */
OLVEX_API int32_t OLVEX_CALL SPDCATAsyncWrite(const uint8_t *bytes, int32_t length);
/* Write 06 06 06 06 / 15 15 15 15 in one write: 0, -6, or the write error. */
OLVEX_API int32_t OLVEX_CALL SPDCATAsyncACKSend(void);
OLVEX_API int32_t OLVEX_CALL SPDCATAsyncNAKSend(void);

/* ---- QR reader --------------------------------------------------------- */
/* The scanner sends each code as a burst of unframed bytes; nothing is
 * ever written to it.  QRAsyncOpen starts a receive thread that gathers a
 * burst until a read of the port brings nothing for 200 ms (so parts less
 * than about 200 ms apart are one code, parts further apart two) and posts
 * OLVEX_MSG_QR (0x52D): wParam the burst's length, lParam the scan store,
 * the bytes and a NUL, valid until the next burst or QRAsyncClose.  The
 * scan store holds 4096 bytes: of a longer burst the first 4096 are posted
 * (wParam 4096) and the rest of that burst is dropped, so that one code is
 * always one message; wParam 4096 may mean a cut burst.  A failed read
 * (the scanner unplugged) ends a burst: what came is posted; the thread
 * then tries again every millisecond, and the POS program closes and opens
 * once the scanner is back.  The bytes are passed on as they came (no
 * check, NULs included).  The log shows a
 * burst's length only (a code may be a payment code).  Port and baud rate
 * as for the card reader. */

OLVEX_API int32_t OLVEX_CALL QRSerialPort(int32_t port, int32_t baud); /* 0 */
/* 0; -1247 when already open; else the open error (-2 no such port). */
OLVEX_API int32_t OLVEX_CALL QRAsyncOpen(OLVEX_WINDOW window);
/* 0 once the receive thread has ended and closed the port; -6 when not
 * open; -1460 when it did not confirm within 3000 ms. */
OLVEX_API int32_t OLVEX_CALL QRAsyncClose(void);

/* ---- Approval conversations with the payment network host ------------- */
/* Telegrams are bytes (text with control characters such as STX 0x02,
 * ETX 0x03, FS 0x1C); every telegram and answer buffer holds 4096 bytes. */
#define OLVEX_TELEGRAM_MAX 4096

/* Flags word of the approval exports. */
#define OLVEX_FLAG_PLAIN 0x01            /* four-digit length framing; clear: encrypted framing */
#define OLVEX_FLAG_NO_HANDSHAKE 0x02     /* no ACK/EOT after the answer */
#define OLVEX_FLAG_NO_CANCEL 0x04        /* no automatic cancellation after -8 */
#define OLVEX_FLAG_TEXT_HANDSHAKE 0x08   /* wait for "ENQ" text; acknowledge with "ACK" */
#define OLVEX_FLAG_CRC 0x10              /* append CRC-16/XMODEM of bytes 1.. (high byte first) */
#define OLVEX_FLAG_WAIT_ENQ 0x20         /* wait for the byte 0x05 after connecting */
#define OLVEX_FLAG_IGNORE_EOT 0x20000000 /* disregard the reply to ACK: ends with -8 */
/* Raw logging, for diagnosing a host's framing.  Card data stay masked even
 * then: the card-data positions of kinds 1 to 5 are masked as always, and
 * of a telegram of any other kind only its first 10 bytes (frame start,
 * length, entry mode, transaction code) are written as they are. */
#define OLVEX_FLAG_RAW_LOG 0x40000000

/* Results of the approval exports (besides an answer length above 0). */
#define OLVEX_APPR_ENCRYPT_FAILED (-2)   /* encrypted framing: key file or cipher */
#define OLVEX_APPR_NO_CONNECTION (-3)    /* three connect attempts failed */
#define OLVEX_APPR_SEND_FAILED (-4)
/* Receiving the answer failed, the expected ENQ did not arrive, or the
 * answer's length prefix is not a number or announces more than 4096 bytes. */
#define OLVEX_APPR_RECV_FAILED (-5)
#define OLVEX_APPR_DECRYPT_FAILED (-6)
#define OLVEX_APPR_ACK_FAILED (-7)       /* answer delivered; ACK not sent */
#define OLVEX_APPR_NO_EOT (-8)           /* answer delivered; no EOT after ACK */
#define OLVEX_APPR_NO_SERIAL (-10)       /* "DSCAN" telegram, no POS serial number set */
#define OLVEX_APPR_NO_MAC (-11)          /* MAC address unavailable */
#define OLVEX_APPR_DSCAN_SHORT (-12)     /* "DSCAN" telegram shorter than 454 bytes */
/* -100 - k: the approval was cancelled automatically after -8; k = 0 when
 * the cancellation reached the host (the answer buffer then holds the
 * host's answer to the cancellation), else the cancellation's own code
 * (-103 no connection, -105 ...; the buffer keeps the approval answer). */
#define OLVEX_APPR_CANCELLED (-100)
/* A failed approval call writes answer only where its comment says so
 * (Request's -7, -8 and -100 - k; RequestAES's -100); on every other
 * code answer (and RequestEnc's issuer_data) are left exactly as the
 * caller passed them: a host that refuses, stays silent, closes or resets
 * before its answer is whole, or sends a length prefix that is not a
 * number or does not fit, writes nothing there.  An answer split over many
 * segments is received whole. */
/* OLVEX_E_INVALID_PARAMETER (-87): a null answer, host or request, a
 * length below 1, a negative time-out, or a telegram that would pass 4096
 * bytes after the identification block and the CRC trailer; nothing is
 * sent then. */

/* Sends one approval telegram and returns the host's answer.
 * answer: 4096 bytes.  kind: telegram kind (1: STX first; 2 to 5: four-digit
 * length first; 6 and above: opaque).  timeout: below 100 in seconds, else
 * in milliseconds; 0 waits without bound.  Returns the answer length, or a
 * code above.  A plain answer that begins with STX instead of a length ends
 * at the first ETX; bytes that arrived together with the ETX (a trailing CR
 * or LRC) belong to it. */
OLVEX_API int32_t OLVEX_CALL Request(char *answer, const char *host, int32_t port, int32_t kind,
                                     const char *request, int32_t length, int32_t timeout,
                                     int32_t flags);

/* Approval with the card reader's encrypted card block (hexadecimal text,
 * either case).  For kinds 5 and 6 the block's fields are merged into a
 * working copy of request (request itself is not changed) before it is
 * sent; other kinds send request as it is and ignore card_block and
 * issuer_data.  timeout is in milliseconds (no seconds rule; 0 waits without
 * bound).  After -8 the kind-5 and kind-6 cancellation rules of Request
 * apply (built from the merged telegram, tested on request as given).
 * issuer_data (kinds 5 and 6): receives the chip issuer data of the answer
 * as upper-case hexadecimal text WITHOUT a NUL, and the issuer data are
 * removed from the answer (its length prefix rewritten); clear it
 * beforehand.  It must hold OLVEX_ISSUER_DATA_TEXT_MAX characters.  No
 * issuer data are cut when their lengths point outside the answer, or
 * after an automatic cancellation.
 * OLVEX_E_WRONG_KIND (-13), nothing sent, for kinds 5 and 6 when: the card
 * block or issuer_data is null; the block has an odd length, is not
 * hexadecimal or is longer than 8192 characters; a cash or point telegram
 * was read by chip or fallback; or a field length of the block or of the
 * telegram is negative (above 0x7F), runs past its block or telegram, or
 * would grow the telegram past 4096 bytes.  OLVEX_E_INVALID_PARAMETER for a
 * null answer, host or request, a length outside 1 to 4096, a negative
 * time-out or a port outside 0 to 65535. */
#define OLVEX_ISSUER_DATA_TEXT_MAX 7272 /* 2 x (4096 - 460) */
OLVEX_API int32_t OLVEX_CALL RequestEnc(char *answer, const char *host, int32_t port, int32_t kind,
                                        const char *request, int32_t length, int32_t timeout,
                                        int32_t flags, const char *card_block, char *issuer_data);
/* RequestEnc with two routes of its own.  Kind 6 with flag 0x08:
 * a credit telegram ("Ha", "HA", "Hc", "HC" at 8-9) with "FFFFFF" at
 * 108-113 and "9" at 114 or 116 goes to Request unchanged (its time-out
 * read by Request's seconds rule); a point telegram ("HE", "He") without a
 * card block of at least 4 characters goes to Request after the spaces of
 * request outside its card field are replaced by zero bytes IN request
 * (bytes 0 to m + 33 and m + 54 to the end, m = 2 x (request[24] + 1)).
 * Anything else goes to RequestEnc.  In a kind-6 answer of the last two
 * routes every zero byte becomes a space, and 0x02 and 0x03 after byte 0
 * and before the last four bytes become "2" and "3". */
OLVEX_API int32_t OLVEX_CALL RequestEncZTPOS(char *answer, const char *host, int32_t port, int32_t kind,
                                             char *request, int32_t length, int32_t timeout,
                                             int32_t flags, const char *card_block, char *issuer_data);

/* Stores the first 15 characters of serial as the POS serial number; from
 * then on kind-5 telegrams marked "DSCAN" at 53-57 receive the 100-byte
 * identification block.  1, or 0 for a text shorter than 15 (or null). */
OLVEX_API int32_t OLVEX_CALL SetPosSerialNum(const char *serial);

/* ---- AES and payment-gateway approvals --------------------------------- */
/* Both take Request's eight arguments (answer of 4096 bytes, time-out below
 * 100 in seconds, else milliseconds; 0 waits without bound) and its -87
 * refusals; one connect attempt (-3), no ACK/EOT handshake, so -7 and -8
 * do not occur.  Flags: 0x01 the host's plain framing, 0x08 wait for the
 * text "ENQ" (-5 without it), 0x10 the CRC trailer.  The logs show
 * telegrams masked with "*": RequestAES wholly, RequestPG kind 0 at its
 * card positions (request bytes 387-406 after the selector, answer bytes
 * 305-344), other kinds wholly; raw logging (0x40000000) changes nothing
 * here, since no other byte is known to be free of card data.
 * Results: the answer length; -2 the envelope could not be made (key
 * file, random source, cipher); -3; -4 send failed; -5 receive failed, or
 * a length field of the answer is not a number or does not fit 4096
 * bytes; -6 the answer does not decrypt. */

/* AES host, log "olvexcomm.approvalaes".  The telegram goes out as "Ea",
 * "%04d" of its length, six random digits, and AES-256-CBC (zero IV, zero
 * fill) under a key derived from those digits; the answer's header names
 * its plain length L and its own six digits.  A decrypted answer holding a
 * zero byte is refused with -6 (so a zero-filled last block is accepted
 * only when L is a multiple of 16); otherwise its first L bytes are the
 * answer.  With 0x01, or a request whose first byte is "N", the request
 * goes out unchanged and the answer comes back as received (12-byte
 * header, body to a multiple of 16).  Flag 0x20000000 discards the answer
 * (-5).
 * Kind 10 (key-value text) after -5, without 0x04: when the request holds
 * "S02=" with a value whose second character is "1" or "3" (not "C1") and
 * "S38= ", the cancellation (that character made "2" or "4", "S38= " made
 * "S38=R") is sent at once, without 0x20000000.  Then: -100 the
 * cancellation was answered (answer holds its answer); 0 it went
 * unanswered too (answer holds nothing: the approval's state is unknown,
 * check with the host); -100 + its code when it failed earlier (-103 no
 * connection ...).  Without a matching key -5 stays. */
OLVEX_API int32_t OLVEX_CALL RequestAES(char *answer, const char *host, int32_t port, int32_t kind,
                                        const char *request, int32_t length, int32_t timeout,
                                        int32_t flags);

/* Payment gateway, log "olvexcomm.approvalpg".  request byte 4 selects the
 * framing: "0" plain (four-digit length), "2" the RSA-and-SEED envelope with
 * four-digit lengths (key file [host]); bytes 0-3 are not sent.  Any other
 * byte, or a request of fewer than 5 bytes: OLVEX_PG_BAD_SELECTOR, nothing
 * sent.  An enveloped answer is delivered as "%04d" of its plaintext length
 * followed by the plaintext. */
#define OLVEX_PG_BAD_SELECTOR (-99)
OLVEX_API int32_t OLVEX_CALL RequestPG(char *answer, const char *host, int32_t port, int32_t kind,
                                       const char *request, int32_t length, int32_t timeout,
                                       int32_t flags);

/* ---- Customer request variants and POS serial number ------------------- */
/* The host whose four-digit prefix counts itself: one connect attempt, no
 * identification block, CRC or byte ENQ; flags 0x02, 0x08 and 0x20000000 as
 * for Request (0x01 is not needed).  The answer length, or Request's codes;
 * on -7 and -8 nothing is handed out.  The log shows only the first 10
 * bytes of request and answer. */
OLVEX_API int32_t OLVEX_CALL RequestQMB(char *answer, const char *host, int32_t port, int32_t kind,
                                        const char *request, int32_t length, int32_t timeout,
                                        int32_t flags);

/* The secure session host (below): request bytes 14-23 are the session
 * identifier; kind, timeout and flags are only logged.  answer: 4096 bytes.
 * Results: the clear answer length; 0 when the connection or the exchange
 * failed or a wait of 30 s ran out; -2 the secret could not be wrapped (key
 * file [session]); -9 the answer does not decrypt.  answer is written only
 * when the result is above 0.  OLVEX_E_INVALID_PARAMETER
 * (-87), nothing sent, for a null answer, host or request, a port outside 0
 * to 65535, or a request shorter than 24 bytes.  A request over 4080 bytes
 * gives 0, nothing sent. */
OLVEX_API int32_t OLVEX_CALL RequestVELK(char *answer, const char *host, int32_t port, int32_t kind,
                                         const char *request, int32_t length, int32_t timeout,
                                         int32_t flags);

/* Obtains the POS serial number with the 105-byte "OW" telegram (kind 5,
 * through Request's conversation and flags): a and b give 10 characters
 * each (at least 10 required), d and e 16 (exactly 16, else "#" fill), c 8
 * (at least 8, else spaces); c, d and e may be null.  serial: 15 bytes, no
 * NUL.  0 when the conversation succeeded (also after -7 and -8); then, if
 * the answer has "O" at byte 33 and holds bytes 88-102, those 15 bytes are
 * written to serial and replace the stored POS serial number (insertion
 * still starts only with SetPosSerialNum).  Check serial: an answer
 * without "O" leaves it untouched.  -99 a missing or short a, -98 b, -97
 * serial null (in that order, nothing sent); -87 a null host, a bad port or
 * a negative time-out; else the code of the conversation. */
OLVEX_API int32_t OLVEX_CALL DownloadPosSerialNum(char *serial, const char *host, int32_t port,
                                                  int32_t timeout, int32_t flags, const char *a,
                                                  const char *b, const char *c, const char *d,
                                                  const char *e);

/* ---- Secure session telegram ------------------------------------------- */
/* RequestVELK's host.  One TCP connection per call; the telegram (at most
 * 4080 bytes) travels in SEED-CBC under a key derived from the clock, 16
 * random digits and a header hash; that secret goes wrapped with the
 * 2048-bit RSA key of the key file's [session] section.  The connect and
 * every receive wait at most 30 s (the failure result 0 then); the
 * environment variable OLVEXCOMM_SESSION_WAIT_MS, a number of milliseconds
 * above 0, sets another wait (for tests and trials).  Lengths the
 * host sends are checked before anything is read or decrypted: an answer
 * over 8192 bytes or with more than 4096 bytes of ciphertext gives 0.
 * Diagnostics go to standard output (">>> connect Error ...",
 * "ERROR: ..."); they carry lengths and error numbers, never key bytes,
 * card data or answer text. */

/* ---- Terminal exchange (threaded approval) ----------------------------- */
/* Hands a finished telegram to a CAT terminal (OXCATApproval) or a retail
 * customer's host (QMBApproval) on the local network and returns its
 * answer: one connection, one write of the telegram, the answer, no
 * framing, handshake or telegram logging.  answer: 4096 bytes.  host: a
 * dotted IPv4 address.  reserved: passed through, not used.
 * Results: the answer's byte count (0 when the terminal closed without
 * answering, or when the worker thread could not be started); a negated
 * socket error: -10061 refused, -10060 no connection within 5000 ms or no
 * answer within the bound below, -10054 the terminal reset the connection
 * before its first answer byte (answer is then left as it was); -87 for a null answer, host or request, a
 * length below 1 or a port outside 0 to 65535.
 * An answer that begins with four digits is received until it is whole,
 * even when the terminal splits it over several segments: for
 * OXCATApproval the digits count the bytes after them, for QMBApproval
 * they count themselves; the receive also ends when the terminal closes,
 * 4096 bytes are held or the bound passes (what came until then is the
 * answer).  An answer without such digits is what one receive delivers.
 * The answer is awaited at most 300 s (a customer completing a payment at
 * the terminal); the environment variable OLVEXCOMM_TERMINAL_WAIT_MS, a
 * number of milliseconds above 0, sets another bound (for tests and
 * trials).
 * Windows: the exchange runs on a worker thread while the calling thread
 * keeps its window messages flowing (PeekMessageA, TranslateMessage,
 * DispatchMessageA, every 10 ms).  Keyboard (0x0100-0x0109), mouse
 * (0x0200-0x020E), non-client mouse (0x00A0-0x00AD) and raw input (0x00FF)
 * messages are discarded meanwhile, unless the telegram asks for every
 * message to be dispatched.  OXCATApproval: length 456 or more with byte 81
 * "K"; byte 81 "M" with bytes 82-97 counting 1 or more; otherwise length
 * 354 or more with byte 35 "K".  QMBApproval: length 600 with byte 583 "K",
 * or length 700 with byte 683 "K".  A window procedure run during the wait
 * must not start another terminal exchange.
 * POSIX: there is no message queue of the caller's to pump; the calling
 * thread waits for the worker. */
OLVEX_API int32_t OLVEX_CALL OXCATApproval(char *answer, const char *host, int32_t port, const char *request,
                                           int32_t length, int32_t reserved);
OLVEX_API int32_t OLVEX_CALL QMBApproval(char *answer, const char *host, int32_t port, const char *request,
                                         int32_t length, int32_t reserved);

/* ---- Multi-network routing and config.ini ------------------------------ */
/* The settings and counters live in config.ini: ".\config.ini" (the
 * current folder) for the plain exports, "<folder>\config.ini" for the
 * ...WithPath forms (the joined path must stay below 256 characters).  A
 * section per network code (three characters: "ip", "port", "option",
 * "rate", "usefg", "count", "termid"), "ERR" ("flag", "count", "apprcount",
 * "van") and "credit" ("cashic", "cup").  The file is read and written
 * without locks: run one multi-network transaction at a time.  On POSIX a
 * write replaces the file through a temporary file in the same folder, so a
 * reader never sees it half written. */
#define OLVEX_VAN_MISSING_ARGUMENT (-200) /* null pointer, port 0, length 0, folder too long */
#define OLVEX_VAN_BAD_LIST (-201)         /* longer than 16 characters or not a multiple of 3 */
#define OLVEX_VAN_BAD_CONFIG (-202)       /* a key missing, or rates adding up to more than 10 */
#define OLVEX_VAN_NO_ORDER (-203)         /* error mode on with a pinned code not 3 characters */
#define OLVEX_VAN_COUNT_FAILED (-204)     /* answer delivered; a counter could not be written */

/* One terminal transaction routed among the networks of list (codes
 * concatenated, at most five).  The order chosen for it (networks with a
 * share of the current cycle of ten first, smaller rates first; the one
 * pinned network in the error mode) is written into a copy of request:
 * for transaction code "CI" at 5-6, "V" at byte 167 and the order from
 * byte 168; else "V" at byte 81 and the order from byte 98.  request
 * itself is not changed; it must hold the order's place for the whole
 * list (else -87), and at most 4096 bytes.  The copy goes to OXCATApproval
 * (answer: 4096 bytes) and its result is returned.  The answer's network
 * field (8 bytes at 242 for "CI", else at 360) names the network that
 * served; chosen receives its first 3 characters (no NUL), and the field's
 * first 6 bytes are blanked in answer.  The served network's "count" grows
 * by one (only a network of list is counted).  An approved answer marked
 * "ERR" at bytes 3-5 of the field switches the error mode on: the next
 * "apprcount" - 1 transactions (9 by default) go to that network only.
 * Results: those of OXCATApproval, or -200 to -204 above. */
OLVEX_API int32_t OLVEX_CALL OXCATApprovalMultiVan(char *answer, const char *list, const char *host, int32_t port,
                                                   const char *request, int32_t length, char *chosen);
OLVEX_API int32_t OLVEX_CALL OXCATApprovalMultiVanWithPath(char *answer, const char *list, const char *host,
                                                           int32_t port, const char *request, int32_t length,
                                                           char *chosen, const char *folder);
/* The setting exports only write config.ini: 1; -1 when a write fails
 * (keys written before stay); -200 for a null argument or folder, or a
 * folder too long (nothing touched). */
/* "ip", "port", "option", "rate", "usefg"="1", and "count"="0" unless
 * present. */
OLVEX_API int32_t OLVEX_CALL SettingVanInfo(const char *code, const char *ip, const char *port, const char *option,
                                            const char *rate);
OLVEX_API int32_t OLVEX_CALL SettingVanInfoWithPath(const char *code, const char *ip, const char *port,
                                                    const char *option, const char *rate, const char *folder);
OLVEX_API int32_t OLVEX_CALL SettingVanTermId(const char *code, const char *term_id);
OLVEX_API int32_t OLVEX_CALL SettingVanTermIdWithPath(const char *code, const char *term_id, const char *folder);
/* "ERR": "flag"="0", "count"="0", "apprcount"="10" unless present, "van"="". */
OLVEX_API int32_t OLVEX_CALL InitErrVanInfo(void);
OLVEX_API int32_t OLVEX_CALL InitErrVanInfoWithPath(const char *folder);
/* "ERR" "apprcount": the error mode's length in transactions. */
OLVEX_API int32_t OLVEX_CALL SetErrVanCount(int32_t count);
OLVEX_API int32_t OLVEX_CALL SetErrVanCountWithPath(int32_t count, const char *folder);
/* "credit" "cashic" and "cup" (read by the terminal, not the library). */
OLVEX_API int32_t OLVEX_CALL SetCardCheckCashIC(int32_t value);
OLVEX_API int32_t OLVEX_CALL SetCardCheckCashICWithPath(int32_t value, const char *folder);
OLVEX_API int32_t OLVEX_CALL SetAutoCheckCup(int32_t value);
OLVEX_API int32_t OLVEX_CALL SetAutoCheckCupWithPath(int32_t value, const char *folder);

/* ---- Named-field transactions ------------------------------------------ */
/* Store the request fields under "S1".."S41", "IP" (dotted IPv4) and
 * "PORT", call OXCATStartTran, read the answer fields "R1".."R34".  One
 * process-wide map without a lock: one thread at a time.  Keys stay until
 * OXCATInitData (a POS that skips it sends stale optional fields).
 * Required: "IP", "PORT", "S1", "S2", "S3", "S5", "S16", "S17", "S19",
 * "S20", "S21"; with "S3" beginning "0420" also "S24" and "S25", and "S9"
 * when "S15" begins "OXVTR".  Values longer than their field are cut to its
 * width; an empty value counts as absent. */
#define OLVEX_FIELDS_EMPTY (-200)         /* OXCATGetData: the map is empty */
#define OLVEX_FIELDS_MISSING (-100)       /* OXCATStartTran: a required key is missing */
#define OLVEX_FIELDS_NO_TELEGRAM (-101)   /* "S40" and "S41" would pass the 4096-byte telegram */
#define OLVEX_FIELDS_NO_ANSWER (-102)     /* no answer byte, or "PORT" not 1 to 65535 */
/* Empties the map (values wiped); 0. */
OLVEX_API int32_t OLVEX_CALL OXCATInitData(void);
/* Sets or replaces key's value (null key or value: nothing changes). */
OLVEX_API void OLVEX_CALL OXCATSetData(const char *key, const char *value);
/* Copies the value's bytes into out WITHOUT a NUL and returns their count;
 * 0 when the key is missing or empty (out untouched); -200 when the map is
 * empty; -87 for a null key, or a null out with a value to copy.  out must
 * hold the value: answer fields at most 90 bytes, "R34" at most 3638,
 * request keys as long as they were set. */
OLVEX_API int32_t OLVEX_CALL OXCATGetData(const char *key, char *out);
/* Builds the terminal's field telegram, runs OXCATApproval with it and
 * stores the answer's fields: 1, or -100 to -102 above. */
OLVEX_API int32_t OLVEX_CALL OXCATStartTran(void);

/* ---- Utilities --------------------------------------------------------- */
/* The first adapter's MAC address whose first byte is not 0, as
 * "3C-4A-..." (at most 23 characters, no NUL: pass a zeroed buffer of 24).
 * 1 when the adapter list was read (the text may be empty); 0 when it
 * cannot be read or out is null (nothing written).  The lists differ by
 * platform: on POSIX only interfaces that hold an IPv4 address are listed
 * (loopback left out), while Windows lists every IPv4 adapter, also one
 * without an address (a cable unplugged, no lease yet), so the two can give
 * different addresses on the same machine. */
OLVEX_API int32_t OLVEX_CALL GetMACAddress(char *out);

/* ---- Sign data and signature bitmaps ----------------------------------- */
/* A signature is a 128 x 64 one-bit bitmap file of 1086 bytes (62 bytes of
 * headers and palette, then 64 rows of 16 bytes, bottom row first, most
 * significant bit leftmost, 1 = white).  Sign data is its compact text for
 * telegrams: DES-encrypted, Base64, optionally behind a key identifier and
 * the marker "VRAX".  The keys are the [sign] section of the key file (see
 * docs/crypto.md), read on every call; a missing or malformed value gives
 * -1 and one line in the utility log (module "olvexcomm.utility") naming
 * it.  Nothing else is logged.  Details: docs/sign-data.md. */
#define OLVEX_SIGN_DATA_LENGTH 1372 /* "VRAX" + 1368 Base64 characters */
#define OLVEX_SIGN_BITMAP_SIZE 1086

/* Sign data of the bitmap file at path: the 1024 bytes at offset 62 are
 * taken as they stand (the header is not checked; a short file counts as
 * zeros where it ends).  out: a ZEROED buffer of at least 1373 bytes; it
 * receives OLVEX_SIGN_DATA_LENGTH characters and no NUL.  1; -1 when the
 * file cannot be opened or the keys cannot be read; -87 for a null
 * argument. */
OLVEX_API int32_t OLVEX_CALL OlvexBMPtoSignData(const char *path, char *out);
/* The same from length bytes of a bitmap in memory (data may be null only
 * with length 0).  1; -1 the keys; -87 a null out or data, or a negative
 * length. */
OLVEX_API int32_t OLVEX_CALL OlvexBMPDatatoSignData(const uint8_t *data, int32_t length, char *out);
/* Writes the bitmap of sign data (NUL-terminated text of any layout and
 * payload form: raw pixels, packed raster "SUDO", packed bands "NULL",
 * bands, run codes) to path, replacing the file.  0; -1 for malformed sign
 * data (no file is written then), unreadable keys or a file that cannot be
 * created; -2 when the write fails (the partial file is removed); -87 for
 * a null argument.  A wrong key is not detected: it gives a garbage image. */
OLVEX_API int32_t OLVEX_CALL OlvexSignDataToBMP(const char *path, const char *signData);

/* ---- Key and one-time code generation ---------------------------------- */
/* A 30-character one-time code, written to out without a NUL: 26 upper-case
 * hexadecimal digits and the minute and second.  id: at most 10 characters
 * (characters 3 to 10 of it, space-filled, are the DES key); value: its
 * first 16 characters (at least 16); dateTime: "YYYYMMDDhhmmss" (at least
 * 14 characters), impossible dates rolled over (30 February is 1 or 2
 * March), digits read up to the first non-digit of each field.  The same
 * inputs always give the same code.  30; -1 (nothing written) for a longer
 * id or a shorter value or date; -87 for a null argument. */
OLVEX_API int32_t OLVEX_CALL GenerateOTC(const char *id, const char *value, const char *dateTime, char *out);
/* 16 bytes into out from a (32 bytes), b and c (16 bytes each):
 * K[i] = a[i] ^ a[31-i]; K[i] = rotl8(K[i], 1) ^ b[i];
 * out[i] = rotl8(K[i], 4) ^ c[i].  0; -87 for a null argument. */
OLVEX_API int32_t OLVEX_CALL GenerateKey(uint8_t *out, const uint8_t *a, const uint8_t *b, const uint8_t *c);

/* ---- Diagnostics ------------------------------------------------------- */
/* How the library is set up on this machine, as text for a support desk:
 * lines "name: value" ending in CR LF with the version, the key file's path
 * and the names of its sections (never a key), the log level, the log
 * folder of every module, and the serial ports the system lists.  Writes at
 * most size - 1 bytes and a NUL into out (1024 bytes are usually enough,
 * 4096 always are).  Returns the length of the whole text, which exceeds
 * size - 1 when it was cut; -87 for a null out or a size below 1.  It
 * writes no log line.  Ordinal 6001, outside the families' ranges. */
OLVEX_API int32_t OLVEX_CALL OlvexDiagnostics(char *out, int32_t size);

#if !defined(_WIN32)
/* ---- POSIX message windows --------------------------------------------- */
typedef struct OlvexMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
} OlvexMessage;

/* A queue to pass to the ...AsyncOpen exports in place of an HWND. */
OLVEX_API OLVEX_WINDOW OLVEX_CALL OlvexCreateWindow(void);
/* Takes the next posted message, in posting order: 1, or 0 after timeout_ms
 * (a negative time-out waits for ever); -87 for a null window or msg. */
OLVEX_API int32_t OLVEX_CALL OlvexGetMessage(OLVEX_WINDOW window, OlvexMessage *msg, int32_t timeout_ms);
/* Destroy only after every family posting to it has been closed. */
OLVEX_API void OLVEX_CALL OlvexDestroyWindow(OLVEX_WINDOW window);
#endif

#ifdef __cplusplus
}
#endif

#endif /* OLVEXCOMM_H */
