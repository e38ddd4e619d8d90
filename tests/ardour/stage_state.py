#!/usr/bin/env python3
"""Parfelle's state inside a saved Ardour session, read and written without
the plug-in: for VST3 Ardour keeps it as a VST3 preset (base64 in <chunk>
of the session file), for LV2 in the plug-in's state.ttl (base64); either
way the plug-in's own layout ("PfSt", version,
parameter and program counts, the current program, then each program's
32-byte name and 21 little-endian floats; version 2 then a word of flags).

  stage_state.py rename SESSION I=NAME...    gives program I the name NAME
  (SESSION: the session file for VST3, the plug-in's state.ttl for LV2)
  stage_state.py check SESSION EXPECTED SHOWN REPORTED I=NAME...
      "index=units ..." lists: what the state must hold in its current
      program, what Ardour must show and what it reported after reopening;
      the state saved after reopening must also hold the given names
"""
import base64
import re
import struct
import sys

CHUNK = re.compile(r'(<Processor [^>]*type="vst3"[^>]*name="Parfelle"|<Processor [^>]*name="Parfelle"[^>]*type="vst3")'
                   r'.*?<chunk>([^<]*)</chunk>', re.S)
LV2_CHUNK = re.compile(r'(<https://www\.haldrane\.com/parfelle#state>\s*""")([^"]*)"""', re.S)
PROGRAM = 32 + 21 * 4


def component(preset):
    """Offset and size of the component chunk in a VST3 preset."""
    if preset[:4] != b"VST3":
        sys.exit("the chunk is not a VST3 preset")
    (list_at,) = struct.unpack_from("<q", preset, 40)
    if preset[list_at:list_at + 4] != b"List":
        sys.exit("the preset has no chunk list")
    (count,) = struct.unpack_from("<i", preset, list_at + 4)
    for i in range(count):
        cid, offset, size = struct.unpack_from("<4sqq", preset, list_at + 8 + 20 * i)
        if cid == b"Comp":
            return offset, size
    sys.exit("the preset has no component state")


def read_session(path):
    text = open(path).read()
    m = CHUNK.search(text)
    if not m:
        sys.exit("no Parfelle VST3 state in %s" % path)
    return text, m


def open_state(path):
    """The session's base64 text, the match of its payload, the decoded
    payload, and where Parfelle's own state lies in it: inside a VST3 preset
    in an Ardour session file, or all of an LV2 state.ttl's Parfelle chunk."""
    if path.endswith(".ttl"):
        text = open(path).read()
        m = LV2_CHUNK.search(text)
        if not m:
            sys.exit("no Parfelle LV2 state in %s" % path)
        payload = bytearray(base64.b64decode(m.group(2)))
        return text, m, payload, 0, len(payload)
    text, m = read_session(path)
    payload = bytearray(base64.b64decode(m.group(2)))
    offset, size = component(payload)
    return text, m, payload, offset, size


def parse_state(state):
    magic, version, parameters, programs, current = struct.unpack_from("<4sIIII", state, 0)
    if magic != b"PfSt" or version not in (1, 2) or parameters != 21 or programs != 8 or len(state) < 20 + 8 * PROGRAM:
        sys.exit("not a state of Parfelle's layout: %r" % state[:20])
    out = []
    for p in range(programs):
        base = 20 + p * PROGRAM
        name = state[base:base + 32].split(b"\0")[0].decode("ascii")
        out.append((name, struct.unpack_from("<21f", state, base + 32)))
    return current, out


def pairs(words, convert):
    return {int(k): convert(v) for k, v in (w.split("=", 1) for w in words)}


def close(a, b):
    return abs(a - b) <= 1e-5 * max(1.0, abs(b))


def main():
    command, path = sys.argv[1], sys.argv[2]
    text, m, preset, offset, size = open_state(path)
    if command == "rename":
        for index, name in pairs(sys.argv[3:], str).items():
            at = offset + 20 + index * PROGRAM
            preset[at:at + 32] = name.encode("ascii")[:31].ljust(32, b"\0")
        chunk = base64.b64encode(bytes(preset)).decode("ascii")
        open(path, "w").write(text[:m.start(2)] + chunk + text[m.end(2):])
        return 0
    expected = pairs(sys.argv[3].split(), float)
    shown = pairs(sys.argv[4].split(), float)
    reported = pairs(sys.argv[5].split(), float)
    names = pairs(sys.argv[6:], str)
    current, programs = parse_state(bytes(preset[offset:offset + size]))
    bad = 0
    for index, value in sorted(expected.items()):
        if not close(reported.get(index, float("nan")), shown[index]):
            print("parameter %d: Ardour reports %s after reopening, %s expected" % (index, reported.get(index),
                                                                                   shown[index]))
            bad = 1
        if not close(programs[current][1][index], value):
            print("parameter %d: the state holds %s, %s expected" % (index, programs[current][1][index], value))
            bad = 1
    for index, name in sorted(names.items()):
        if programs[index][0] != name:
            print("program %d is called %r, not %r" % (index, programs[index][0], name))
            bad = 1
    return bad


if __name__ == "__main__":
    sys.exit(main())
