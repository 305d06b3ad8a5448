#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/TARGET/NAME) from the worked
examples of the request and reply layouts, the parameter write, the number texts, the gas model,
the comparative analysis and the configuration file. Rerun after changing an input layout; the files are committed."""

import copy
import json
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def f32(*values):
    return b"".join(struct.pack("<f", v) for v in values)


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def lines(*texts):
    return "\n".join(texts).encode() + b"\n"


def reply_seeds():
    # Byte 0 picks the arrival size; the rest is what the line carries.
    frames = {
        "diameter-1000": "07 00 01 01 00 02 09 E8 03 F8 00",
        "day-start-minus-1": "09 00 01 01 00 02 15 FF FF FF FF 15 04",
        "day-start-bad-checksum": "09 00 01 01 00 02 15 FF FF FF FF 14 04",
        "temp-drop-0.07": "09 00 01 01 00 02 30 29 5C 8F 3D 85 01",
    }
    for name, hexbytes in frames.items():
        content = bytes.fromhex(hexbytes)
        write("fuzz_reply", name, b"\x40" + b"\x01\x02noise" + b"VARNHEADER" + content + b"VARNFOOTER")
    # A clock, flows 1.5, 10 and 300, and a last point, in 3-byte arrivals.
    def content(reg, value):
        summed = bytes([1, 1, 0, 2, reg]) + value
        return struct.pack("<H", len(summed)) + summed + struct.pack("<H", sum(summed) & 0xFFFF)

    replies = [content(25, bytes.fromhex("09070E05026805")),
               content(10, f32(1.5, 10.0, 300.0) + bytes(9)),
               content(52, f32(5.0, 4.4, 20.0, 24.4))]
    write("fuzz_reply", "clock-flows-point",
          b"\x02" + b"".join(b"VARNHEADER" + r + b"VARNFOOTER" for r in replies))


NOT_READ = "Неизвестно"


def param_cells(**rows):
    """Rows 1..13 of the parameter grid: the placeholder unless given."""
    return [rows.get("r%d" % r, NOT_READ) for r in range(1, 14)]


def param_write_seeds():
    seed = {
        # Every row unread: only the clock and the closing request go out.
        "all-unread": lines(","),
        "read-from-meter": lines(",", *param_cells(
            r1="100", r2="0,5", r3="0,015", r4="1,01300001144409", r5="200", r6="1",
            r7="1,25", r8="0,850000023841858", r9="0,550000011920929", r10="36000",
            r12="1,20500004291534", r13="0,300000011920929")),
        "edited-bounds": lines(",", *param_cells(
            r5="150", r6="5", r7="1", r8="2", r9="3", r10="-1", r12="1,2", r13="10")),
        "refused-values": lines(",", *param_cells(
            r5="12,5", r6="5,01", r7="0", r8="abc", r10=" " + NOT_READ, r12="0.5", r13="10,001")),
        "diameter-wraps": lines(",", *param_cells(r5="65537", r6="0", r13="10,0000001", r10="0")),
        "b-letters": lines(",", *param_cells(r5="65536", r7="1,5", r8="B", r9="2", r13="-1")),
        "point-separator": lines(".", *param_cells(r5="150", r6="2.5", r7="1.5", r8="1e-3",
                                                   r9="2E+1", r10="+86399", r12="1.205", r13="0.3")),
    }
    for name, data in seed.items():
        write("fuzz_param_write", name, data)
    # Tuesday 31 December 2024, 23:59:58 UTC as seconds since 1900, then failing sends: the
    # coefficient request (escapes) and, in another seed, the clock and the density.
    since1900 = 1735689598 + 2208988800
    base = lines(",", *param_cells(r5="150", r6="5", r7="1", r8="2", r9="3", r10="0", r12="1,2",
                                   r13="10"))
    write("fuzz_param_write", "new-year-eve", base + struct.pack("<QH", since1900, 0))
    write("fuzz_param_write", "coefficients-send-fails", base + struct.pack("<QH", since1900, 0b10))
    write("fuzz_param_write", "later-sends-fail",
          base + struct.pack("<QH", since1900, 0b1000000 | 0b100000 | 0x8000))


def numtext_seeds():
    texts = ["25,5", "150", "-1", "+7", " 42 ", "2147483647", "-2147483648", "2147483648", "12,5",
             "1e3", "0.5", "0,5", "10,0000001", "10,001", "1,5e-07", "1e+20", NOT_READ,
             " " + NOT_READ, "0,100000001490116", "1,20000004768372", "3,4028235e38",
             "3,5e38", "1e-45", ",5", "5,", "-0", "257", "", "0%"]
    floats = [0.1, 1.2, 25.5, -1.2345, 0.07, 1e-45, 3.4028234663852886e38, -0.0]
    for i, text in enumerate(texts):
        tail = f32(floats[i % len(floats)]) + struct.pack("<d", [25.5, 310.0, 1e20, 1.5e-7][i % 4])
        write("fuzz_numtext", "text-%02d" % i, lines(",", text) + tail)
    write("fuzz_numtext", "point", lines(".", "1.5") + f32(0.1) + struct.pack("<d", 0.1))
    write("fuzz_numtext", "wide-separator", lines("\u066b", "1\u066b5") + f32(1.2) +
          struct.pack("<d", 2.0))


# The comparative analysis's fixed set: speed, overheat, device speed and sensor temperature of
# the five points, and the gas temperature.
POINTS = [(0.33, 6.08, 1.5, 25.74), (5.53, 4.45, 4.2, 24.84), (13.39, 3.74, 11.2, 23.7),
          (17.53, 3.51, 18.4, 23.31), (24.39, 3.25, 24.0, 23.13)]
GAS_TEMP = 20.0


def model_input(composition, gas, sensor, rth, drop, correction, diameter, pressure, kv):
    shares = [0.0] * 20
    for row, share in composition.items():
        shares[row - 1] = share
    return (f32(*shares) + f32(gas, sensor, rth, drop, correction) + struct.pack("<H", diameter) +
            f32(pressure, kv))


def model_seeds():
    air = {1: 100.0}
    for _, _, _, sensor in POINTS:
        write("fuzz_model", "pure-air-%g" % sensor, model_input(air, GAS_TEMP, sensor, 100, 0, 0,
                                                                 200, 1, 1))
    gas = {1: 1.0, 2: 95.0, 3: 1.0, 4: 2.0, 8: 1.0}
    for pressure in (1.0, 10.5, 20.0, 30.0):
        write("fuzz_model", "natural-gas-%g-bar" % pressure,
              model_input(gas, 20.0, 24.4, 100, 0.5, 0.015, 200, pressure, 1))
    write("fuzz_model", "every-row", model_input({r: 5.0 for r in range(1, 21)}, 20.0, 24.0, 100,
                                                 0, 0, 150, 2, 1))
    write("fuzz_model", "guard", model_input(air, 20.0, 20.1, 100, 0, 0, 200, 1, 1))
    write("fuzz_model", "diameter-108", model_input(air, 20.0, 24.0, 100, 0, 0, 108, 1, 1))
    write("fuzz_model", "diameter-unread", model_input(air, 20.0, 24.0, 100, 0, 0, 0, 1, 1))
    write("fuzz_model", "thermal-resistance-0", model_input(air, 20.0, 24.0, 0, 0, 0, 200, 1, 1))
    write("fuzz_model", "fast-stream", model_input(air, 20.0, 20.4, 1000, 0, 0, 500, 20, 1))


def analysis_input(separator, composition, parameters, points, diameter, pressure, kv, ref, dev):
    text = lines(separator, *composition, *parameters)
    return text + f32(*points) + struct.pack("<H", diameter) + f32(pressure, kv) + \
        struct.pack("<ii", ref, dev)


def analysis_seeds():
    stored = [0.0] * 34
    for k, (speed, overheat, device_speed, sensor) in enumerate(POINTS):
        stored[k] = speed
        stored[5 + k] = overheat
        stored[12 + k] = device_speed
        stored[17 + k] = sensor
    stored[10] = GAS_TEMP
    air = ["100"] + ["0"] * 19
    sensor = ["100", "0", "0"]  # rows 1..3: thermal resistance, drop, correction
    write("fuzz_analysis", "pure-air", analysis_input(",", air, sensor, stored, 200, 1, 1, 5, 5))
    write("fuzz_analysis", "no-reference-points",
          analysis_input(",", air, sensor, stored, 200, 1, 1, 0, 5))
    write("fuzz_analysis", "over-100", analysis_input(",", ["100,5"] + ["0"] * 19, sensor, stored,
                                                      200, 1, 1, 5, 5))
    write("fuzz_analysis", "air-and-steam",
          analysis_input(",", ["60"] + ["0"] * 7 + ["40"] + ["0"] * 11, sensor, stored, 200, 1, 1,
                         3, 5))
    write("fuzz_analysis", "start-texts",
          analysis_input(",", ["0%"] * 20, [NOT_READ] * 3, stored, 0, 0, 0, 5, 5))
    write("fuzz_analysis", "diameter-unread",
          analysis_input(",", air, sensor, stored, 0, 1, 1, 7, 5))


def config_seeds():
    # The example file as it is, then variants of it: taken ones at the edges of the format,
    # refused ones with one fault each.
    with open(os.path.join(HERE, "..", "docs", "example-configuration.json"), "rb") as f:
        example_bytes = f.read()
    write("fuzz_config_load", "example", example_bytes)
    example = json.loads(example_bytes)

    def variant(name, change, compact=False):
        doc = copy.deepcopy(example)
        change(doc)
        text = json.dumps(doc, ensure_ascii=False, sort_keys=True,
                          separators=(",", ":") if compact else None, indent=None if compact else 4)
        write("fuzz_config_load", name, text.encode())

    def value(section, key, v):
        return lambda doc: doc[section][key].__setitem__("value", v)

    variant("compact", lambda doc: None, compact=True)

    def no_numbers(doc):
        doc["readOnly"]["tempDrop"]["value"] = None
        doc["composition"]["nButane"]["value"] = None
    variant("no-number-read-only", no_numbers)

    def edges(doc):
        p = doc["parameters"]
        p["pipeDiameter"]["value"] = 65535
        p["dayStart"]["value"] = -2147483648
        p["coefficientA"]["value"] = 1e-07
        p["density"]["value"] = 3.4028235e38
        p["lowerSpeedLimit"]["value"] = 10.0000001
        p["speedCoefficient"]["value"] = 5
        doc["composition"]["air"]["value"] = -0.0
        doc["meter"] = "not read"
        doc["extra"] = [1, {"x": None}]
    variant("edges", edges)

    def other_meter(doc):
        # Every value differs from the example's meter.
        p = doc["parameters"]
        for key, v in (("pipeDiameter", 150), ("dayStart", 0), ("coefficientA", 0.125),
                       ("coefficientB", 1.25), ("coefficientN", 100), ("density", 1.2041),
                       ("lowerSpeedLimit", 0.05), ("speedCoefficient", 0.98)):
            p[key]["value"] = v
        for key, v in (("thermalResistance", 180), ("tempDrop", 2.5), ("tempCorrection", -0.5),
                       ("pressure", 0.98)):
            doc["readOnly"][key]["value"] = v
        for i, entry in enumerate(sorted(doc["composition"])):
            doc["composition"][entry]["value"] = round(0.5 + i * 0.25, 2)
    variant("other-meter", other_meter)

    variant("newer-version", lambda doc: doc.__setitem__("formatVersion", 2))
    variant("null-parameter", value("parameters", "density", None))
    variant("beyond-float", value("composition", "methane", 1e39))
    variant("out-of-range", value("parameters", "lowerSpeedLimit", 10.001))
    variant("fraction-whole", value("parameters", "pipeDiameter", 150.5))
    variant("wrong-unit", lambda doc: doc["readOnly"]["pressure"].__setitem__("unit", "Pa"))
    variant("missing-section", lambda doc: doc.pop("readOnly"))
    write("fuzz_config_load", "cut-short", example_bytes[:400])


def main():
    if os.path.isdir(CORPUS):
        shutil.rmtree(CORPUS)
    reply_seeds()
    param_write_seeds()
    numtext_seeds()
    model_seeds()
    analysis_seeds()
    config_seeds()


if __name__ == "__main__":
    main()
