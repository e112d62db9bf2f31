"""Sends connection requests that never finish their handshake: the first datagram of an ENet
connect, one a socket; then it goes away without answering.

Usage: half_open_connects.py <port> <count>
         <count> requests at once from 127.0.0.1
       half_open_connects.py <port> --trickle <addresses> <seconds>
         one request a second from each of 127.0.0.2 onwards (<addresses> of them), for <seconds>
"""
import random
import socket
import struct
import sys
import time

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


def send_from(address, port):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
        sender.bind((address, 0))
        sender.sendto(connect_datagram(), ("127.0.0.1", port))


def main():
    port = int(sys.argv[1])
    if sys.argv[2] != "--trickle":
        for _ in range(int(sys.argv[2])):
            send_from("127.0.0.1", port)
        return
    addresses, seconds = int(sys.argv[3]), float(sys.argv[4])
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        second = time.monotonic()
        for i in range(addresses):
            send_from("127.0.0.%d" % (2 + i), port)
            # Spread over the second, as independent senders would be.
            time.sleep(max(0.0, second + (i + 1) / addresses - time.monotonic()))


main()
