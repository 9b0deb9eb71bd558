#!/usr/bin/python3
"""Runs the raster benchmarks and Pillow on the same pictures, each pinned to one core, and prints
our time, Pillow's and the ratio for every case, then the tall receipt's peak memory.

    bench/raster/compare_with_pillow.py [BUILD_DIR] [--cpu N]

BUILD_DIR defaults to build/. Needs Debian's python3-pil (scripts/setup installs it). Pillow does
the nearest same work: the black rule as a table on grey levels, Floyd-Steinberg for diffusion,
a box filter to shrink to the 384-dot page width; it stops at packed 1-bit rows, where we go on
to printer commands. Pillow's output is checked once per case: its packed rows must have the
picture's size.
"""

import io
import json
import os
import resource
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE_WIDTH = 384


def pillow_cases(folder):
    """(our benchmark name, Pillow work, picture file) for every compared case."""
    from PIL import Image

    def threshold(image):
        grey = image if image.mode == "L" else image.convert("L")
        return grey.point(lambda v: 0 if v < 127 else 255).convert("1", dither=Image.NONE)

    def dither(image):
        grey = image if image.mode == "L" else image.convert("L")
        return grey.convert("1")

    def page(png):
        image = Image.open(io.BytesIO(png))
        height = image.height * PAGE_WIDTH // image.width
        return threshold(image.resize((PAGE_WIDTH, height), Image.BOX))

    cases = []
    for photo in (0, 1):
        picture = "photo" if photo else "text"
        for layout, mode in (("rgba", "RGBA"), ("grey", "L")):
            path = os.path.join(folder, f"{picture}-{layout}.png")
            with open(path, "rb") as f:
                png = f.read()
            decoded = Image.open(io.BytesIO(png)).convert(mode)
            decoded.load()
            ours = "convertAndEncode/photo:%d/diffusion:%d/escpos:1" if layout == "rgba" \
                else "convertGrey/photo:%d/diffusion:%d"
            for diffusion, work in ((0, threshold), (1, dither)):
                cases.append((ours % (photo, diffusion), lambda w=work, d=decoded: w(d),
                              (decoded.width, decoded.height)))
            cases.append((f"pagePath/photo:{photo}/grey:{int(layout == 'grey')}",
                          lambda p=png: page(p),
                          (PAGE_WIDTH, decoded.height * PAGE_WIDTH // decoded.width)))
    return cases


def time_pillow(folder):
    """Child process, pinned by the parent: prints {name: milliseconds}."""
    results = {}
    for name, work, size in pillow_cases(folder):
        out = work()
        packed = out.tobytes()
        if out.size != size or len(packed) != (size[0] + 7) // 8 * size[1]:
            sys.exit(f"Pillow's output for {name} has the wrong size")
        best = float("inf")
        for _ in range(5):
            runs, start = 0, time.perf_counter()
            while runs == 0 or time.perf_counter() - start < 0.2:
                work().tobytes()
                runs += 1
            best = min(best, (time.perf_counter() - start) / runs * 1000)
        results[name] = best
    print(json.dumps(results))


def pillow_memory(path, page):
    """Child process: converts one PNG as the page path would and prints its peak memory."""
    from PIL import Image
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    image = Image.open(path)
    if page:
        image = image.resize((PAGE_WIDTH, image.height * PAGE_WIDTH // image.width), Image.BOX)
    grey = image if image.mode == "L" else image.convert("L")
    packed = grey.point(lambda v: 0 if v < 127 else 255).convert("1", dither=Image.NONE).tobytes()
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(json.dumps({"peak_mb": peak / 1024, "growth_mb": (peak - before) / 1024,
                      "output_mb": len(packed) / 2**20}))


def pinned(cpu, command):
    return subprocess.run(["taskset", "-c", str(cpu)] + command, check=True,
                          capture_output=True, text=True).stdout


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    cpu = int(sys.argv[sys.argv.index("--cpu") + 1]) if "--cpu" in sys.argv else 0
    args = [a for a in args if a != str(cpu)] if "--cpu" in sys.argv else args
    build = os.path.abspath(args[0] if args else "build")
    bench = os.path.join(build, "bench", "raster")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([os.path.join(bench, "raster_pictures"), folder], check=True)
        ours = json.loads(pinned(cpu, [
            os.path.join(bench, "raster_bench"), "--benchmark_format=json",
            "--benchmark_filter=convertAndEncode/.*escpos:1|convertGrey|pagePath",
            "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"]))
        pillow = json.loads(pinned(cpu, [sys.executable, __file__, "--pillow-times", folder]))
        best = {}
        for b in ours["benchmarks"]:
            if b.get("error_occurred"):
                sys.exit(f"{b['run_name']}: {b['error_message']}")
            if b.get("aggregate_name") == "median":
                best[b["run_name"]] = b["cpu_time"]
        print(f"{'case (576 x 2000; page: to 384 wide)':52} {'ours ms':>9} {'Pillow ms':>10} "
              f"{'Pillow/ours':>12}")
        for name, theirs in pillow.items():
            mine = best[name]
            print(f"{name:52} {mine:9.3f} {theirs:10.3f} {theirs / mine:12.2f}")
        print()
        print(f"{'tall receipt 576 x 20000':30} {'PNG MB':>7} {'out MB':>7} {'peak MB':>8} "
              f"{'growth MB':>10} {'bound MB':>9} {'Pillow peak MB':>15}")
        for layout in ("rgba", "grey"):
            path = os.path.join(folder, f"tall-{layout}.png")
            for page in (False, True):
                flag = ["--page"] if page else []
                result = subprocess.run(["taskset", "-c", str(cpu),
                                         os.path.join(bench, "raster_memory")] + flag + [path],
                                        capture_output=True, text=True)
                mem = json.loads(result.stdout)
                theirs = json.loads(pinned(cpu, [sys.executable, __file__, "--pillow-memory",
                                                 path] + flag))
                label = f"{layout}{' page 384' if page else ' at size'}"
                verdict = "" if result.returncode == 0 else "  OVER THE BOUND OR WRONG"
                print(f"{label:30} {mem['png_mb']:7.2f} {mem['output_mb']:7.2f} "
                      f"{mem['peak_mb']:8.1f} {mem['growth_mb']:10.1f} {mem['bound_mb']:9.1f} "
                      f"{theirs['peak_mb']:15.1f}{verdict}")


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--pillow-times":
        time_pillow(sys.argv[2])
    elif len(sys.argv) > 2 and sys.argv[1] == "--pillow-memory":
        pillow_memory(sys.argv[2], "--page" in sys.argv[3:])
    else:
        main()
