#!/usr/bin/env python3
"""The reference frames of the web build's tests: paperlantern-tool still at the moments of
moments.txt (a moment is a row of the music; its frame is the one 0.05 s into the row).

    stills.py TOOL MOMENTS FOLDER [FPS]

writes the tool's PNG frames into FOLDER, its row timeline (paperlantern-tool positions) into
FOLDER/positions.txt and FOLDER/moments.txt: a line 'fps N', then one line per moment,
'name seconds frame file', seconds with three decimals (as the page's ?t= takes them) and frame
floor(seconds x fps). FPS (default 10, or $WEB_TEST_FPS) is the rate of the run: the tool draws
every frame up to the last moment, and 10 a second keeps that short; the page and the layer's test
replay the same run.
"""

import os
import subprocess
import sys


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    tool, moments_file, folder = sys.argv[1:4]
    fps = int(sys.argv[4] if len(sys.argv) == 5 else os.environ.get("WEB_TEST_FPS", "10"))
    starts = {}
    positions = subprocess.run([tool, "positions"], check=True, capture_output=True, text=True).stdout
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "positions.txt"), "w") as out:
        out.write(positions)
    for line in positions.split("\n"):
        if line.strip():
            seconds, order, row = line.split()
            starts[(int(order), int(row))] = float(seconds)
    moments = []
    for line in open(moments_file):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        name, order, row = words[0], int(words[1]), int(words[2])
        if (order, row) not in starts:
            sys.exit("stills.py: the module has no order %d row %d (%s)" % (order, row, name))
        text = "%.3f" % (starts[(order, row)] + 0.05)
        thousandths = int(text.replace(".", ""))
        moments.append((name, text, thousandths * fps // 1000))
    arguments = [tool, "still", "--fps", str(fps), "-o", folder]
    for _, text, _ in moments:
        arguments += ["--at", text]
    subprocess.run(arguments, check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, "moments.txt"), "w") as out:
        out.write("fps %d\n" % fps)
        for name, text, frame in moments:
            out.write("%s %s %d %s\n" % (name, text, frame, os.path.join(folder, "%06d.png" % frame)))
    print("%d frames at %d a second in %s" % (len(moments), fps, folder))


if __name__ == "__main__":
    main()
