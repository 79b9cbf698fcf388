#!/usr/bin/env python3
"""Writes the installers that the signature tests check, into the folder given:
a throwaway CA with a code-signing leaf, a second CA that nobody trusts, a tiny PE32+
program unsigned, signed under each CA, and signed then changed by one byte."""
import os
import struct
import subprocess
import sys


def tiny_pe():
    dos = bytearray(0x40)
    dos[0:2] = b"MZ"
    struct.pack_into("<I", dos, 0x3C, 0x40)
    coff = struct.pack("<HHIIIHH", 0x8664, 1, 0, 0, 0, 0xF0, 0x22)
    optional = struct.pack("<HBBIIIII", 0x20B, 14, 0, 0x200, 0, 0, 0x1000, 0x1000)
    optional += struct.pack("<QII", 0x140000000, 0x1000, 0x200)
    optional += struct.pack("<HHHHHH", 6, 0, 0, 0, 6, 0)
    optional += struct.pack("<IIII", 0, 0x2000, 0x200, 0)
    optional += struct.pack("<HH", 3, 0x8160)
    optional += struct.pack("<QQQQ", 0x100000, 0x1000, 0x100000, 0x1000)
    optional += struct.pack("<II", 0, 16)
    optional += bytes(16 * 8)
    section = struct.pack("<8sIIIIIIHHI", b".text", 0x200, 0x1000, 0x200, 0x200, 0, 0, 0, 0, 0x60000020)
    headers = bytes(dos) + b"PE\0\0" + coff + optional + section
    headers += bytes(0x200 - len(headers))
    code = b"\xc3" + bytes(0x1FF)
    return headers + code


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_ca(out, name):
    key, cert = f"{out}/{name}.key", f"{out}/{name}.pem"
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
        "-subj", f"/CN={name}", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return key, cert


def make_leaf(out, name, ca_key, ca_cert):
    key, csr, cert, ext = (f"{out}/{name}.{x}" for x in ("key", "csr", "pem", "ext"))
    with open(ext, "w") as f:
        f.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", f"/CN={name}")
    run("openssl", "x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial", "-out", cert,
        "-days", "2", "-extfile", ext)
    return key, cert


def sign(out, unsigned, key, cert, name):
    signed = f"{out}/{name}"
    run("osslsigncode", "sign", "-certs", cert, "-key", key, "-h", "sha256", "-in", unsigned, "-out", signed)
    return signed


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    unsigned = f"{out}/unsigned.exe"
    with open(unsigned, "wb") as f:
        f.write(tiny_pe())
    ca_key, ca_cert = make_ca(out, "test-ca")
    leaf_key, leaf_cert = make_leaf(out, "test-signer", ca_key, ca_cert)
    other_key, other_cert = make_ca(out, "foreign-ca")
    foreign_key, foreign_cert = make_leaf(out, "foreign-signer", other_key, other_cert)
    signed = sign(out, unsigned, leaf_key, leaf_cert, "signed.exe")
    sign(out, unsigned, foreign_key, foreign_cert, "foreign.exe")
    with open(signed, "rb") as f:
        tampered = bytearray(f.read())
    tampered[0x200] ^= 0xFF
    with open(f"{out}/tampered.exe", "wb") as f:
        f.write(tampered)


main()
