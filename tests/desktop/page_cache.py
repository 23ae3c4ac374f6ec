"""The page cache of the files a program opens, for timing cold starts: which
files those are, dropping them from the cache, and how much of them is still
cached afterwards."""

import ctypes
import glob
import mmap
import os
import re
import shutil

# strace -ff writes one log a process, so no call is split across lines.
_OPENED = re.compile(r'^(?:open|openat|execve)\((?:AT_FDCWD, )?"((?:[^"\\]|\\.)*)".*= (\d+)')
_NOT_FILES = ("/proc/", "/sys/", "/dev/", "/run/")

_libc = ctypes.CDLL(None, use_errno=True)
_libc.mmap.restype = ctypes.c_void_p
_libc.mmap.argtypes = (ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                       ctypes.c_long)
_libc.munmap.argtypes = (ctypes.c_void_p, ctypes.c_size_t)
_libc.mincore.argtypes = (ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(ctypes.c_ubyte))
_MAP_FAILED = ctypes.c_void_p(-1).value


def tracing_prefix(log_dir):
    """The command that runs the command after it under strace, logging every
    file opened by any of its threads and child processes into log_dir."""
    return ["strace", "-f", "-ff", "-qq", "-s", "4096", "-e", "trace=open,openat,execve",
            "-o", os.path.join(log_dir, "trace"), "--"]


def can_trace():
    return shutil.which("strace") is not None


def opened_files(log_dir, skip_under=()):
    """The regular files that the traced command opened with success."""
    found = set()
    for log in glob.glob(os.path.join(log_dir, "trace.*")):
        with open(log, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                match = _OPENED.match(line)
                if not match:
                    continue
                path = os.path.realpath(match.group(1).encode().decode("unicode_escape"))
                if path.startswith(_NOT_FILES + tuple(skip_under)) or not os.path.isfile(path):
                    continue
                found.add(path)
    return sorted(found)


def drop(paths):
    """Asks the kernel to drop the files' pages from the page cache. Pages that
    a running process maps stay."""
    for path in paths:
        try:
            fd = os.open(path, os.O_RDONLY)
        except OSError:
            continue
        try:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)


def drop_everything():
    """Drops the whole page cache, dentries and inodes; False when not allowed."""
    os.sync()
    try:
        with open("/proc/sys/vm/drop_caches", "w") as control:
            control.write("3\n")
        return True
    except OSError:
        return False


def cached_bytes(path):
    """(bytes of the file in the page cache, size of the file)."""
    try:
        fd = os.open(path, os.O_RDONLY)
    except OSError:
        return 0, 0
    try:
        size = os.fstat(fd).st_size
        if size == 0:
            return 0, 0
        address = _libc.mmap(None, size, mmap.PROT_READ, mmap.MAP_SHARED, fd, 0)
        if address in (None, _MAP_FAILED):
            return 0, size
        try:
            pages = (size + mmap.PAGESIZE - 1) // mmap.PAGESIZE
            vector = (ctypes.c_ubyte * pages)()
            if _libc.mincore(address, size, vector) != 0:
                return 0, size
            return sum(page & 1 for page in vector) * mmap.PAGESIZE, size
        finally:
            _libc.munmap(address, size)
    finally:
        os.close(fd)


def cached(paths):
    """{path: (cached bytes, size)} for each file."""
    return {path: cached_bytes(path) for path in paths}
