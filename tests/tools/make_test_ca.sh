#!/bin/sh
# Makes a throwaway CA and a server certificate for 127.0.0.1 and localhost
# signed by it, in directory $1: ca.pem, server.pem, server.key. With a
# second argument "other", also other-ca.pem: a CA that signed nothing here.
# The build makes them once (tests/CMakeLists.txt), for every test server.
set -eu
dir=$1
cd "$dir"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 -subj "/CN=Tavelio test CA" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 3650 -extfile server.ext 2>/dev/null
if [ "${2:-}" = other ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -keyout other-ca.key -out other-ca.pem -days 3650 -subj "/CN=Another CA" 2>/dev/null
fi
