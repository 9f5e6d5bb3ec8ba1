#!/usr/bin/env python3
"""Records what an INDI server sends to a client, one line per property update or message, each
stamped with the time it arrived (seconds since the Unix epoch):

    TIME set NAME STATE ELEMENT=VALUE ...
    TIME message TEXT

Usage: watch.py PORT FILE (runs until killed). Lines are flushed as they come."""
import socket
import sys
import time
import xml.etree.ElementTree as ET


def main():
    port, path = int(sys.argv[1]), sys.argv[2]
    sock = socket.create_connection(("127.0.0.1", port))
    sock.sendall(b'<getProperties version="1.7"/>\n')
    parser = ET.XMLPullParser(events=("start", "end"))
    parser.feed("<stream>")
    depth = 0
    with open(path, "a", buffering=1) as out:
        while True:
            data = sock.recv(65536)
            if not data:
                return
            now = time.time()
            parser.feed(data.decode("utf-8", "replace"))
            for event, element in parser.read_events():
                if event == "start":
                    depth += 1
                    continue
                depth -= 1
                if depth != 1:
                    continue
                tag = element.tag
                text = element.get("message")
                if tag.startswith(("set", "def")) and tag.endswith("Vector"):
                    values = " ".join(
                        "%s=%s" % (child.get("name"), (child.text or "").strip())
                        for child in element)
                    out.write("%.6f %s %s %s %s\n" % (now, tag[:3], element.get("name"),
                                                      element.get("state"), values))
                if text:
                    out.write("%.6f message %s\n" % (now, text))
                element.clear()


if __name__ == "__main__":
    try:
        main()
    except (KeyboardInterrupt, BrokenPipeError, ConnectionError):
        pass
