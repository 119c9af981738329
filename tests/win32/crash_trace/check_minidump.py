"""Checks a minidump: python3 check_minidump.py [--modules-may-be-missing] DUMP CODE LINE EXE

The header's signature and version, a stream directory whose streams all
lie inside the file, an exception stream with CODE, a thread list holding
the thread the exception names, and a module list holding EXE (or, with
--modules-may-be-missing, an empty one). For a crash line that places the
address in EXE, the offset lies inside EXE's image.
"""
import re
import struct
import sys

EXCEPTION_STREAM, THREAD_LIST_STREAM, MODULE_LIST_STREAM = 6, 3, 4


def fail(message):
    print(message)
    sys.exit(1)


def main():
    arguments = sys.argv[1:]
    modules_may_be_missing = arguments[0] == '--modules-may-be-missing'
    if modules_may_be_missing:
        arguments = arguments[1:]
    path, code, line, exe = arguments[0], int(arguments[1], 16), arguments[2], arguments[3]
    data = open(path, 'rb').read()
    if len(data) < 32 or data[:4] != b'MDMP':
        fail('no MDMP signature')
    version, count, directory = struct.unpack_from('<III', data, 4)
    if version & 0xFFFF != 0xA793:
        fail(f'version {version:#x}')
    if count == 0 or directory + 12 * count > len(data):
        fail(f'{count} streams at {directory} in {len(data)} bytes')
    streams = {}
    for i in range(count):
        kind, size, rva = struct.unpack_from('<III', data, directory + 12 * i)
        if rva + size > len(data):
            fail(f'stream {kind} reaches past the end')
        streams.setdefault(kind, (rva, size))
    for kind in (EXCEPTION_STREAM, THREAD_LIST_STREAM, MODULE_LIST_STREAM):
        if kind not in streams:
            fail(f'no stream of type {kind}')
    rva, _ = streams[EXCEPTION_STREAM]
    thread_id, _, found_code = struct.unpack_from('<III', data, rva)
    if found_code != code:
        fail(f'exception code {found_code:#x}, not {code:#x}')
    rva, _ = streams[THREAD_LIST_STREAM]
    threads = struct.unpack_from('<I', data, rva)[0]
    ids = [struct.unpack_from('<I', data, rva + 4 + 48 * i)[0] for i in range(threads)]
    if thread_id not in ids:
        fail(f'thread {thread_id} not among {ids}')
    rva, _ = streams[MODULE_LIST_STREAM]
    modules = struct.unpack_from('<I', data, rva)[0]
    names = []
    for i in range(modules):
        name_rva = struct.unpack_from('<I', data, rva + 4 + 108 * i + 20)[0]
        length = struct.unpack_from('<I', data, name_rva)[0]
        names.append(data[name_rva + 4:name_rva + 4 + length].decode('utf-16-le'))
    exe_name = exe.replace('\\', '/').rsplit('/', 1)[-1].lower()
    if not (modules_may_be_missing and not names) and \
            not any(n.replace('\\', '/').rsplit('/', 1)[-1].lower() == exe_name for n in names):
        fail(f'{exe_name} not among the modules {names}')
    where = re.search(r' at ([^ ]+)\+0x([0-9A-F]+),', line)
    if where and where.group(1).lower() == exe_name:
        image = open(exe, 'rb').read()
        pe = struct.unpack_from('<I', image, 60)[0]
        size_of_image = struct.unpack_from('<I', image, pe + 24 + 56)[0]
        if int(where.group(2), 16) >= size_of_image:
            fail(f'offset {where.group(2)} outside the image of {size_of_image:#x} bytes')


main()
