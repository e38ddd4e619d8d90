#!/usr/bin/env python3
"""Parfelle's VST3 state inside a saved Ardour session, read and written
without the plug-in: Ardour keeps it as a VST3 preset (base64 in <chunk>),
whose component chunk is the plug-in's own layout ("PfSt", version,
parameter and program counts, the current program, then each program's
32-byte name and 21 little-endian floats; version 2 then a word of flags).

  stage_state.py rename SESSION I=NAME...    gives program I the name NAME
  stage_state.py check SESSION EXPECTED REPORTED I=NAME...
      EXPECTED and REPORTED are "index=units ..." lists: what was set and what
      Ardour reported after reopening; the state saved after reopening must
      hold the expected values in its current program and the given names
"""
import base64
import re
import struct
import sys

CHUNK = re.compile(r'(<Processor [^>]*type="vst3"[^>]*name="Parfelle"|<Processor [^>]*name="Parfelle"[^>]*type="vst3")'
                   r'.*?<chunk>([^<]*)</chunk>', re.S)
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
    text, m = read_session(path)
    preset = bytearray(base64.b64decode(m.group(2)))
    offset, size = component(preset)
    if command == "rename":
        for index, name in pairs(sys.argv[3:], str).items():
            at = offset + 20 + index * PROGRAM
            preset[at:at + 32] = name.encode("ascii")[:31].ljust(32, b"\0")
        chunk = base64.b64encode(bytes(preset)).decode("ascii")
        open(path, "w").write(text[:m.start(2)] + chunk + text[m.end(2):])
        return 0
    expected = pairs(sys.argv[3].split(), float)
    reported = pairs(sys.argv[4].split(), float)
    names = pairs(sys.argv[5:], str)
    current, programs = parse_state(bytes(preset[offset:offset + size]))
    bad = 0
    for index, value in sorted(expected.items()):
        if not close(reported.get(index, float("nan")), value):
            print("parameter %d: Ardour reports %s after reopening, %s expected" % (index, reported.get(index), value))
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
