#!/usr/bin/env python3
"""Writes the hostile seed frames of the LLRP fuzz targets.

What a hostile reader sends, one frame per file, into corpus/fuzz_llrp_decode;
corpus/fuzz_llrp_frame gets the same frames as streams, between good frames.
Run from anywhere; the files are rewritten each time.
"""

import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
DECODE = HERE / "corpus" / "fuzz_llrp_decode"
FRAME = HERE / "corpus" / "fuzz_llrp_frame"

VENDOR = 161
CLIENT_FRAME_LIMIT = 524288


def message(msg_type, body, msg_id=1, version=1, length=None):
    if length is None:
        length = 10 + len(body)
    return struct.pack(">HII", (version << 10) | msg_type, length, msg_id) + body


def tlv(param_type, body):
    return struct.pack(">HH", param_type, 4 + len(body)) + body


def custom(subtype, body):
    return tlv(1023, struct.pack(">II", VENDOR, subtype) + body)


def parameter_error_chain(levels):
    """ERROR_MESSAGE: an LLRPStatus (level 1) over ParameterErrors."""
    inner = b""
    for _ in range(levels - 1):
        inner = tlv(289, struct.pack(">HH", 289, 0) + inner)
    status = tlv(287, struct.pack(">HH", 0, 0) + inner)
    return message(100, status)


def rospec(custom_child=b""):
    start = tlv(179, b"\x00")
    stop = tlv(182, b"\x00" + struct.pack(">I", 0))
    boundary = tlv(178, start + stop)
    ai_stop = tlv(184, b"\x00" + struct.pack(">I", 0))
    inventory = tlv(186, struct.pack(">HB", 1, 1))
    ai = tlv(183, struct.pack(">HH", 1, 1) + ai_stop + inventory)
    return tlv(177, struct.pack(">IBB", 1, 0, 0) + boundary + ai + custom_child)


def default_spec_chain(pairs):
    """SET_READER_CONFIG: the vendor QuonDefaultSpec holding an ROSpec whose
    Custom SpecParameter holds the QuonDefaultSpec again, `pairs` times; the
    deepest ROSpec's triggers are two levels below it, at 2 * pairs + 2."""
    inner = b""
    for _ in range(pairs):
        inner = custom(102, b"\x80" + rospec(inner))
    return message(3, b"\x00" + inner)


def huge_array_count():
    """ADD_ROSPEC whose AISpec announces 65535 antenna IDs and carries one."""
    spec = rospec()
    at = spec.index(struct.pack(">H", 183))
    spec = spec[: at + 4] + struct.pack(">H", 0xFFFF) + spec[at + 6 :]
    return message(20, spec)


def truncated_tag_report_data():
    """RO_ACCESS_REPORT whose TagReportData announces more than the frame holds."""
    epc = b"\x8d" + bytes(range(12))
    antenna = b"\x81" + struct.pack(">H", 1)
    report = tlv(240, epc + antenna)
    cut = report[: len(report) - 2]
    return message(61, cut)


GOOD = message(62, b"", msg_id=9)  # KEEPALIVE

FRAMES = {
    "parameter_error_chain_32": parameter_error_chain(32),
    "parameter_error_chain_40": parameter_error_chain(40),
    "default_spec_chain_32": default_spec_chain(15),
    "default_spec_chain_42": default_spec_chain(20),
    "length_ffffffff": message(61, b"\x00" * 16, length=0xFFFFFFFF),
    "length_one_over_limit": message(61, b"\x00" * 16, length=CLIENT_FRAME_LIMIT + 1),
    "bad_version": message(62, b"", version=2),
    "short_length": message(62, b"\x00" * 4, length=4),
    "huge_array_count": huge_array_count(),
    "truncated_tag_report_data": truncated_tag_report_data(),
}

def main():
    DECODE.mkdir(parents=True, exist_ok=True)
    FRAME.mkdir(parents=True, exist_ok=True)
    for name, frame in FRAMES.items():
        (DECODE / f"hostile_{name}.bin").write_bytes(frame)
        (FRAME / f"{name}.bin").write_bytes(GOOD + frame + GOOD)
    # The largest frame a client takes, the whole input.
    (FRAME / "frame_at_the_limit.bin").write_bytes(message(61, bytes(CLIENT_FRAME_LIMIT - 10)))
    # Good frames back to back, the last one cut short by the end of the stream.
    good = b"".join(p.read_bytes() for p in sorted(DECODE.glob("[!h]*.bin")))
    (FRAME / "good_frames_then_a_partial_one.bin").write_bytes(good + GOOD[:7])


if __name__ == "__main__":
    main()
