#!/usr/bin/python3
"""Compares the logo conversion with ImageMagick and Pillow on one core.

The same decoded pictures (600x400, 2000x1500, 6000x4000, written by
bench_logo --dump-ppm) go through: bicubic scaling to 512 dots wide, gray,
threshold, Floyd-Steinberg to 1 bit (mono) or 4 levels (gray), packed.

  bench/logo/compare.py [path/to/bench_logo]

Times: the median of bench_logo's repetitions for ours, the best of several
runs for the others. Pillow is timed in this process on the
already decoded picture; ImageMagick (/usr/bin/convert, one thread) is timed
as the whole command minus the same command that only reads the picture.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
    os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)

from PIL import Image  # noqa: E402

SIZES = [(600, 400), (2000, 1500), (6000, 4000)]
CONVERT = "/usr/bin/convert"
RUNS = 5


def find_bench():
    if len(sys.argv) > 1:
        return sys.argv[1]
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    for build in sorted(os.listdir(root)):
        path = os.path.join(root, build, "bench", "logo", "bench_logo")
        if build.startswith("build") and os.access(path, os.X_OK):
            return path
    sys.exit("bench_logo not found; give its path")


def one_core():
    cpus = sorted(os.sched_getaffinity(0))
    cpu = cpus[len(cpus) // 2]
    os.sched_setaffinity(0, {cpu})  # inherited by the child processes
    return cpu


def ours(bench, workdir):
    out = os.path.join(workdir, "ours.json")
    subprocess.run([bench, "--benchmark_format=json", "--benchmark_out=" + out,
                    "--benchmark_out_format=json", "--benchmark_repetitions=5",
                    "--benchmark_report_aggregates_only=true"],
                   check=True, stdout=subprocess.DEVNULL)
    with open(out) as f:
        data = json.load(f)
    times = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        kind, w, h = b["run_name"].split("/")  # BM_MonoRaster/600/400
        key = ("mono" if "Mono" in kind else "gray", int(w), int(h))
        times[key] = b["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
    return times


def best(fn):
    t = float("inf")
    for _ in range(RUNS):
        start = time.perf_counter()
        fn()
        t = min(t, time.perf_counter() - start)
    return t * 1000


def pillow(path):
    im = Image.open(path)
    im.load()
    w, h = im.size
    size = (512, h * 512 // w)
    identity = list(range(256))  # threshold 128 maps every gray value to itself
    palette = Image.new("P", (1, 1))
    palette.putpalette([0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255] + [0] * (252 * 3))

    def mono():
        im.resize(size, Image.BICUBIC).convert("L").point(identity).convert("1").tobytes()

    def gray():
        g = im.resize(size, Image.BICUBIC).convert("L").point(identity).convert("RGB")
        g.quantize(palette=palette, dither=Image.Dither.FLOYDSTEINBERG).tobytes("raw", "P;4")

    return best(mono), best(gray)


def magick(path, workdir):
    env = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1")
    pal = os.path.join(workdir, "pal.pgm")
    with open(pal, "wb") as f:
        f.write(b"P5\n4 1\n255\n" + bytes([0, 85, 170, 255]))
    bw = os.path.join(workdir, "bw.pgm")
    with open(bw, "wb") as f:
        f.write(b"P5\n2 1\n255\n" + bytes([0, 255]))
    base = [CONVERT, "-limit", "thread", "1", path]
    scale = ["-filter", "Catrom", "-resize", "512x", "-colorspace", "Gray"]
    commands = {
        "read": base + ["null:"],
        "mono": base + scale + ["-dither", "FloydSteinberg", "-remap", bw,
                                "pbm:" + os.path.join(workdir, "o.pbm")],
        "gray": base + scale + ["-dither", "FloydSteinberg", "-remap", pal, "-depth", "4",
                                "gray:" + os.path.join(workdir, "o.gray")],
    }
    t = {k: best(lambda c=c: subprocess.run(c, env=env, check=True)) for k, c in commands.items()}
    return max(t["mono"] - t["read"], 0.001), max(t["gray"] - t["read"], 0.001)


def main():
    bench = find_bench()
    if not os.access(CONVERT, os.X_OK):
        sys.exit(CONVERT + " not found")
    cpu = one_core()
    workdir = tempfile.mkdtemp(prefix="logobench.")
    try:
        subprocess.run([bench, "--dump-ppm=" + workdir, "--benchmark_filter=^$"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        mine = ours(bench, workdir)
        print("one core (cpu %d); times in ms, ratio = other / ours" % cpu)
        print("%-10s %-5s %9s %9s %7s %9s %7s" % ("picture", "kind", "ours", "Pillow", "ratio",
                                                   "IM", "ratio"))
        for w, h in SIZES:
            path = os.path.join(workdir, "logo_%dx%d.ppm" % (w, h))
            pm, pg = pillow(path)
            im_m, im_g = magick(path, workdir)
            for kind, p, i in (("mono", pm, im_m), ("gray", pg, im_g)):
                o = mine[(kind, w, h)]
                print("%-10s %-5s %9.2f %9.2f %7.2f %9.2f %7.2f" % ("%dx%d" % (w, h), kind, o, p, p / o,
                                                                    i, i / o))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
