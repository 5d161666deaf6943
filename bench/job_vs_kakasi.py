#!/usr/bin/env python3
"""Whole processes against their floor, pinned to one CPU.

  * `tavelio convert --voice none` on 1 MB of Japanese against Debian's
    `kakasi -JH -KH` reading the same text (EUC-JP): target at most 1.0
    times KAKASI.
  * `tavelio reading` of the same text, in the same rounds: target at most
    0.6 times KAKASI's CPU time.
  * `tavelio hangul` on 1.6 MB of hiragana, process start included:
    target at least 50 MB/s.

The programs compared run alternately, each run pinned to CPU 0 (the two
CPUs of the machine may differ in speed), and the medians are compared, so
that load from elsewhere hits every side alike. Also reports the minor page
faults of one run of each, and the load average before and after.

usage: job_vs_kakasi.py [BUILD_DIR] [RUNS]   (defaults: build, 15)
"""
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 15
PIN = ["taskset", "-c", "0"]


def varied_japanese_text(size, rng):
    """Everyday sentences drawn from word lists, one per line, so that the
    text does not repeat itself the way a repeated paragraph does."""
    who = ["私は", "兄は", "先生が", "隣の人は", "子供たちは", "友達が", "部長は", "祖母は", "猫が", "彼女は"]
    when = ["今朝", "昨日の夜", "週末に", "三時ごろ", "毎日", "去年の夏", "雨の日に", "久しぶりに", "夕方", "昼休みに"]
    where = ["駅前の店で", "図書館で", "公園の近くで", "会社の机で", "台所で", "海辺で", "電車の中で", "山の上で",
             "病院の待合室で", "川沿いの道で"]
    what = ["新しい本を", "古い写真を", "冷たい水を", "手紙を", "地図を", "赤い傘を", "カメラを", "野菜を", "切符を",
            "パソコンを"]
    did = ["読みました。", "探していました。", "買いました。", "忘れてしまいました。", "見つけました。", "友達に渡しました。",
           "静かに眺めていました。", "箱にしまいました。", "借りました。", "直しました。"]
    lines, total = [], 0
    while total < size:
        line = (rng.choice(when) + "、" + rng.choice(who) + rng.choice(where) + str(rng.randrange(1000)) + "個の"
                + rng.choice(what) + rng.choice(did) + "\n")
        lines.append(line)
        total += len(line.encode())
    return "".join(lines)


def hiragana_text(size):
    unit = ("きょうは\u3000あさから\u3000あめが\u3000ふっていたので、えきまで\u3000あるいていくのを\u3000"
            "やめて\u3000ばすに\u3000のりました。\u3000しゃしんを\u3000とって、きっぷを\u3000かいました。\u3000"
            "じゃんけんで\u3000まけて、ちょっと\u3000がっかりしました。\u3000")
    return unit * (size // len(unit.encode()) + 1)


def cpu_seconds(usage):
    return usage.ru_utime + usage.ru_stime


def run(argv, stdin_path, cwd):
    """Wall time and CPU time (user and system) in seconds and minor page
    faults of one run. The CPU time holds when other work on the machine
    makes the run wait for its CPU."""
    with open(stdin_path, "rb") as stdin, open(os.devnull, "wb") as devnull:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        status = subprocess.run(PIN + argv, stdin=stdin, stdout=devnull, stderr=devnull, cwd=cwd).returncode
        elapsed = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if status != 0:
        sys.exit(f"{' '.join(argv)} failed with status {status}")
    return elapsed, cpu_seconds(after) - cpu_seconds(before), after.ru_minflt - before.ru_minflt


def interleaved(*programs, runs):
    """Runs the (argv, stdin, cwd) programs in turn, round after round; for
    each its wall times, its CPU times and its median faults."""
    sides = [([], [], []) for _ in programs]
    for i in range(runs + 1):
        results = [run(*program) for program in programs]
        if i == 0:
            continue  # the first round only warms the page cache
        for side, result in zip(sides, results):
            for column, value in zip(side, result):
                column.append(value)
    return [(wall, cpu, statistics.median(faults)) for wall, cpu, faults in sides]


def load_average():
    return " ".join(f"{load:.1f}" for load in os.getloadavg()) + f" on {os.cpu_count()} CPUs"


def ms(seconds):
    return f"{seconds * 1000:.1f} ms"


def main():
    if not shutil.which("kakasi"):
        sys.exit("the kakasi command is needed (Debian package kakasi)")
    work = tempfile.mkdtemp(prefix="tavelio-job-bench-")
    try:
        shutil.copytree(os.path.join(BUILD, "dist"), work, dirs_exist_ok=True)
        tavelio = os.path.join(work, "tavelio")
        text = varied_japanese_text(1 << 20, random.Random(13))
        with open(os.path.join(work, "input.txt"), "w", encoding="utf-8") as f:
            f.write(text)
        with open(os.path.join(work, "input.euc"), "wb") as f:
            f.write(text.encode("euc_jp"))
        with open(os.path.join(work, "hiragana.txt"), "w", encoding="utf-8") as f:
            f.write(hiragana_text(1600 * 1024))
        empty = os.path.join(work, "empty")
        open(empty, "wb").close()

        print(f"load average before: {load_average()}")
        job = ([tavelio, "convert", "--voice", "none", os.path.join(work, "input.txt")], empty, work)
        reading = ([tavelio, "reading"], os.path.join(work, "input.txt"), work)
        kakasi = (["kakasi", "-JH", "-KH"], os.path.join(work, "input.euc"), work)
        (t_job, c_job, f_job), (t_reading, c_reading, f_reading), (t_kakasi, c_kakasi, f_kakasi) = \
            interleaved(job, reading, kakasi, runs=RUNS)
        m = statistics.median
        print(f"convert --voice none, 1 MB of Japanese: median {ms(m(t_job))} ({ms(m(c_job))} CPU), {f_job:.0f} minor faults")
        print(f"reading of the same text:               median {ms(m(t_reading))} ({ms(m(c_reading))} CPU),"
              f" {f_reading:.0f} minor faults")
        print(f"kakasi -JH -KH on it (EUC-JP):          median {ms(m(t_kakasi))} ({ms(m(c_kakasi))} CPU),"
              f" {f_kakasi:.0f} minor faults")
        ratios = sorted(a / b for a, b in zip(t_job, t_kakasi))
        print(f"job / kakasi: {m(t_job) / m(t_kakasi):.2f} (ratio of medians; pairwise median {m(ratios):.2f},"
              f" range {ratios[0]:.2f} to {ratios[-1]:.2f}; CPU time {m(c_job) / m(c_kakasi):.2f}; target at most 1.0)")
        print(f"reading / kakasi, CPU time: {m(c_reading) / m(c_kakasi):.2f} (wall {m(t_reading) / m(t_kakasi):.2f};"
              f" target at most 0.6)")

        hira = os.path.join(work, "hiragana.txt")
        size = os.path.getsize(hira)
        hangul = ([tavelio, "hangul"], hira, work)
        cat = (["cat"], hira, work)
        (t_hangul, c_hangul, f_hangul), (t_cat, _, _) = interleaved(hangul, cat, runs=RUNS)
        mb = size / 1e6
        print(f"hangul, {mb:.1f} MB of hiragana: median {ms(m(t_hangul))}, {mb / m(t_hangul):.0f} MB/s with process start"
              f" ({ms(m(c_hangul))} CPU, {mb / m(c_hangul):.0f} MB/s), {f_hangul:.0f} minor faults"
              f" (cat of the same: {ms(m(t_cat))}; target at least 50 MB/s)")
        print(f"load average after: {load_average()}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
