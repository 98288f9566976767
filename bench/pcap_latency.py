#!/usr/bin/env python3
# Request latencies from a loopback packet capture, to check http_load's figures against the wire:
#   tcpdump -i lo -s 128 -w run.pcap "tcp port 18448" &   (then run http_load, stop tcpdump)
#   bench/pcap_latency.py run.pcap 18448
import struct, sys

# Per-request latency from a loopback capture: a client segment with payload to the server port
# opens a request; the first server segment with payload to that client port closes it.
f = open(sys.argv[1], 'rb'); port = int(sys.argv[2])
magic, = struct.unpack('<I', f.read(4)); f.read(20)
nano = magic == 0xa1b23c4d
pending = {}; lat = []
while True:
    h = f.read(16)
    if len(h) < 16: break
    sec, frac, incl, orig = struct.unpack('<IIII', h)
    data = f.read(incl)
    t = sec + frac / (1e9 if nano else 1e6)
    ip = data[14:]
    if len(ip) < 20 or ip[0] >> 4 != 4: continue
    ihl = (ip[0] & 15) * 4
    total = struct.unpack('>H', ip[2:4])[0]
    tcp = ip[ihl:]
    sport, dport = struct.unpack('>HH', tcp[:4])
    off = (tcp[12] >> 4) * 4
    payload = total - ihl - off
    if payload <= 0: continue
    if dport == port and sport not in pending: pending[sport] = t
    elif sport == port and dport in pending: lat.append(t - pending.pop(dport))
lat.sort()
p = lambda q: lat[min(len(lat) - 1, int(q * len(lat)))] * 1000
print(f"capture  n={len(lat)} p50={p(0.5):.3f}ms p99={p(0.99):.3f}ms p99.9={p(0.999):.3f}ms max={lat[-1]*1000:.3f}ms")
