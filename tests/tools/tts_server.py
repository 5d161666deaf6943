"""A small HTTPS speech server for the tests, on 127.0.0.1 only.

It answers GETs of /api/nvoice (the dictionary service) and /translate_tts
with a fake MP3 body that names the text it was asked to speak, and writes a
line per request to --log, fields separated by tabs: the request's number,
the number of the TLS connection it came on, the path, the query keys in
order (comma-separated), then in hex of their UTF-8: the decoded text, the
raw query, and the headers in order ("Name: value" joined by U+001F).

Behaviour, per the JSON file --config (every key optional):
  "status":       {"3": 500}   answer request 3 (counted from 1) with status 500
  "delay_ms":     50           wait this long before each answer
  "close_mid_body": [2]        send half of request 2's body, then close
  "silent":       [1]          send nothing at all for request 1 (hold the connection)
  "gate":         [2]          hold request 2 at the gate until the test releases it (below),
                               then answer it as any other
  "trickle_ms":   {"1": 330}   send request 1's body one byte at a time, this long apart
  "body":         {"2": "<html>"}  answer request 2 with this text as its body ("" for none)
  "body_hex":     {"2": "ff fb"}   answer request 2 with these bytes (hexadecimal, spaces ignored)
  "plain":        true         leave the request's number out of the body, so that the
                               answer depends on the text alone whatever order requests come in
Keyed by the text asked for rather than by the request's number, for
requests that come side by side in no fixed order:
  "status_text":  {"둘": 500}  answer that text with status 500
  "delay_text_ms": {"둘": 300} wait this long (in place of delay_ms) before answering that text
  "close_mid_body_text": ["둘"] send half of that text's body, then close
  "drop_text":    ["둘"]       close the connection without answering that text
  "size_text":    {"둘": 4194305}  answer that text with a body of exactly this many bytes
                               (its usual body, padded with zero bytes)
Besides its requests, the log has a line per answer: "answered", the
request's number, and how many requests had come in all when the answer
went out; and a line per request of the gate as it gets there: "held" and
the request's number.

The gate is opened by the test, through the socket --control-fd: a line
"release N" lets request N go, whether it is held already or still to come.
When the test's end of the socket closes, every gate opens. A test thus
knows that a request is being awaited (its "held" line) for as long as it
likes, and no answer depends on how long anything takes.
"""
import argparse
import http.server
import json
import os
import socket
import ssl
import threading
import time
import urllib.parse

PATHS = ("/api/nvoice", "/translate_tts")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, handler, context, config, log_path):
        super().__init__(address, handler)
        self.context = context
        self.config = config
        self.log_path = log_path
        self.lock = threading.Lock()
        self.requests = 0
        self.connections = 0
        self.gate_moved = threading.Condition(self.lock)
        self.released = set()
        self.all_released = False

    def get_request(self):
        sock, address = self.socket.accept()
        # Headers and body go out in separate writes: without this, Nagle's
        # algorithm and the client's delayed ACK add 40 ms to every answer.
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        with self.lock:
            self.connections += 1
            number = self.connections
        try:
            tls = self.context.wrap_socket(sock, server_side=True)
        except (ssl.SSLError, OSError):
            sock.close()
            raise
        tls.connection_number = number
        return tls, address

    def handle_error(self, request, client_address):
        pass  # clients that give up (failed verification, time-outs) are part of the tests

    def next_request(self):
        with self.lock:
            self.requests += 1
            return self.requests

    def hold(self, number):
        """Returns once request `number` may be answered (see the gate above)."""
        with self.lock:
            self.record_locked(["held", str(number)])
            while number not in self.released and not self.all_released:
                self.gate_moved.wait()

    def release(self, number):
        with self.lock:
            if number is None:
                self.all_released = True
            else:
                self.released.add(number)
            self.gate_moved.notify_all()

    def requests_so_far(self):
        with self.lock:
            return self.requests

    def record(self, fields):
        with self.lock:
            self.record_locked(fields)

    def record_locked(self, fields):
        with open(self.log_path, "a", encoding="utf-8") as log:
            log.write("\t".join(fields) + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        server = self.server
        number = server.next_request()
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qsl(url.query, keep_blank_values=True)
        params = dict(query)
        text = params.get("text", params.get("q", ""))
        server.record([
            str(number),
            str(self.connection.connection_number),
            url.path,
            ",".join(k for k, _ in query),
            text.encode("utf-8").hex(),
            url.query.encode("utf-8").hex(),
            "\x1f".join("%s: %s" % (k, v) for k, v in self.headers.items()).encode("utf-8").hex(),
        ])
        config = server.config
        if number in config.get("silent", []):
            time.sleep(3600)
            return
        if number in config.get("gate", []):
            server.hold(number)
        delay = config.get("delay_text_ms", {}).get(text, config.get("delay_ms", 0))
        if delay:
            time.sleep(delay / 1000.0)
        if text in config.get("drop_text", []):
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        status = int(config.get("status", {}).get(str(number), 200 if url.path in PATHS else 404))
        status = int(config.get("status_text", {}).get(text, status))
        if config.get("plain"):
            body = b"\xff\xfb\x90\x00" + ("[%s]" % text).encode("utf-8")
        else:
            body = b"\xff\xfb\x90\x00" + ("[%d:%s]" % (number, text)).encode("utf-8")
        if str(number) in config.get("body", {}):
            body = config["body"][str(number)].encode("utf-8")
        if str(number) in config.get("body_hex", {}):
            body = bytes.fromhex(config["body_hex"][str(number)])
        size = config.get("size_text", {}).get(text)
        if size is not None:
            body = body + b"\x00" * (int(size) - len(body))
        trickle = config.get("trickle_ms", {}).get(str(number))
        if trickle:
            body = body + b"\x00" * 2048  # long enough to take a while at that pace
        server.record(["answered", str(number), str(server.requests_so_far())])
        self.send_response(status)
        self.send_header("Content-Type", "audio/mpeg")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if number in config.get("close_mid_body", []) or text in config.get("close_mid_body_text", []):
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if trickle:
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(trickle / 1000.0)
            return
        self.wfile.write(body)


def follow_control(server, fd):
    """Opens the gates the test names on the control socket, all of them at its end."""
    control = socket.socket(fileno=fd)
    with control.makefile("r", encoding="utf-8") as lines:
        for line in lines:
            words = line.split()
            if len(words) == 2 and words[0] == "release":
                server.release(int(words[1]))
    server.release(None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--config", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--control-fd", type=int)
    args = parser.parse_args()
    with open(args.config, encoding="utf-8") as f:
        config = json.load(f)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server = Server(("127.0.0.1", 0), Handler, context, config, args.log)
    open(args.log, "w").close()
    if args.control_fd is not None:
        threading.Thread(target=follow_control, args=(server, args.control_fd), daemon=True).start()
    temp = args.port_file + ".tmp"
    with open(temp, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(temp, args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
