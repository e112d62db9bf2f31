"""Sends connection requests that never finish their handshake: the first datagram of an ENet
connect, one a socket, from 127.0.0.1; then it goes away without answering.

Usage: half_open_connects.py <port> <count>
"""
import random
import socket
import struct
import sys

UNCONNECTED_PEER_ID = 0xFFF
SENT_TIME_FLAG = 0x8000
CONNECT_COMMAND = 2
ACKNOWLEDGE_FLAG = 0x80
CHANNEL_COUNT = 33


def connect_datagram():
    header = struct.pack(">HH", UNCONNECTED_PEER_ID | SENT_TIME_FLAG, 0)
    command = struct.pack(">BBH", CONNECT_COMMAND | ACKNOWLEDGE_FLAG, 0xFF, 1)
    body = struct.pack(">HBBIIIIIIIIII", 0, 0xFF, 0xFF, 1400, 32768, CHANNEL_COUNT, 0, 0, 5000, 2, 2,
                       random.getrandbits(32), 0)
    return header + command + body


def main():
    port, count = int(sys.argv[1]), int(sys.argv[2])
    for _ in range(count):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
            sender.sendto(connect_datagram(), ("127.0.0.1", port))


main()
