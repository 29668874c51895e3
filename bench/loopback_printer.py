#!/usr/bin/env python3
"""A receipt printer on the loopback address, for trying the running application against each kind.

    python3 bench/loopback_printer.py --port 9100 [--silent] [--condition ready|paper_out|cover_open]
                                      [--end close|reset:MS|drop:MS|stall:BYTES]

It answers the real-time status requests of both command sets (ESC/POS DLE EOT n, Star ESC ACK SOH) at
once, unless --silent, and prints none of their bytes. Anything but ready prints nothing. --end says how a
job ends: closes when the sender has closed its side (default); resets MS after that; takes nothing and
drops the connection with a reset MS after taking it; stops reading after BYTES. Each connection is logged
on one line: the bytes printed, the status requests answered and how it ended.
"""
import argparse
import select
import socket
import struct
import sys
import time


def answer(condition, star, n):
    if star:
        out = bytearray(9)
        out[0], out[1] = 0x23, 0x86
        out[2] = (0x20 if condition == "cover_open" else 0) | (0x08 if condition != "ready" else 0)
        out[5] = 0x08 if condition == "paper_out" else 0
        return bytes(out)
    b = 0x12
    if n == 1 and condition != "ready":
        b |= 0x08
    if n == 2 and condition == "cover_open":
        b |= 0x04
    if n == 2 and condition == "paper_out":
        b |= 0x20
    if n == 4 and condition == "paper_out":
        b |= 0x60
    return bytes([b])


def reset(conn):
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()


def serve(conn, args):
    kind, _, value = args.end.partition(":")
    value = int(value or 0)
    pending, printed, answered = b"", 0, 0
    started = time.monotonic()
    while True:
        if kind == "drop":
            left = started + value / 1000 - time.monotonic()
            if left <= 0:
                reset(conn)
                return printed, answered, "dropped"
            if args.silent:
                time.sleep(min(left, 0.05))
                continue
            if not select.select([conn], [], [], left)[0]:
                continue
        if kind == "stall" and printed >= value:
            time.sleep(0.05)
            continue
        try:
            data = conn.recv(65536)
        except ConnectionResetError:
            return printed, answered, "reset by the sender"
        if not data:
            break
        pending += data
        i = 0
        while i < len(pending):
            b = pending[i]
            if b in (0x10, 0x1B) and len(pending) - i < 3:
                break
            if b == 0x10 and pending[i + 1] == 0x04 and 1 <= pending[i + 2] <= 4:
                if not args.silent:
                    conn.sendall(answer(args.condition, False, pending[i + 2]))
                    answered += 1
                i += 3
                continue
            if b == 0x1B and pending[i + 1] == 0x06 and pending[i + 2] == 0x01:
                if not args.silent:
                    conn.sendall(answer(args.condition, True, 0))
                    answered += 1
                i += 3
                continue
            if args.condition == "ready":
                printed += 1
            i += 1
        pending = pending[i:]
    if kind == "reset":
        time.sleep(value / 1000)
        reset(conn)
        return printed, answered, "reset %d ms after the end" % value
    conn.close()
    return printed, answered, "closed"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=9100)
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--condition", default="ready", choices=["ready", "paper_out", "cover_open"])
    parser.add_argument("--end", default="close")
    args = parser.parse_args()
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", args.port))
    server.listen(8)
    print("listening on 127.0.0.1:%d" % args.port, flush=True)
    while True:
        conn, _ = server.accept()
        printed, answered, how = serve(conn, args)
        print("job: printed %d bytes, answered %d status requests, %s" % (printed, answered, how), flush=True)


if __name__ == "__main__":
    sys.exit(main())
