#!/usr/bin/env python3
"""The floors check against small trees: each case lays out files, runs the
check and compares its exit status and one line it must print.
Usage: check_floors_test.py path/to/check-floors"""

import contextlib
import importlib.machinery
import importlib.util
import io
import os
import subprocess
import sys
import tempfile

BASE = {
    "imsdk/Model.h": "#pragma once",
    "platform/core/Core.h": '#include "Model.h"',
    "widgets/Button.h": '#include "Core.h"\n#include <vector>',
    "client/App.cpp": '#include "Button.h"\n#include "Model.h"',
}
LINK_UP = {
    "widgets/CMakeLists.txt": "add_library(buttons STATIC Button.cpp)",
    "platform/core/CMakeLists.txt": "add_library(core STATIC Core.cpp)\n"
                                    "# target_link_libraries(core PUBLIC nothing)\n"
                                    "target_link_libraries(core\n  PUBLIC\n  buttons)",
}

# name, extra files, in git, exit status, the start of a line it must print ("": no output)
CASES = [
    ("downward includes pass", {}, True, 0, ""),
    ("an include up a floor is named with both floors",
     {"platform/core/Late.cpp": '#include "Core.h"\n#include "Button.h"'}, True, 1,
     "platform/core/Late.cpp:2: widgets/Button.h  (platform, stand-ins below the windows -> widgets, controls)"),
    ("a path include up a floor", {"platform/core/Path.cpp": '#include "../../widgets/Button.h"'}, True, 1,
     "platform/core/Path.cpp:1: widgets/Button.h"),
    ("the data model may use the XML wrapper",
     {"platform/xml2/wxXml2.h": "#pragma once", "imsdk/Dax_Xml2.h": '#include "wxXml2.h"'}, True, 0, ""),
    ("the data model may not use the rest of its floor above", {"imsdk/Uses.h": '#include "Core.h"'}, True, 1,
     "imsdk/Uses.h:1: platform/core/Core.h"),
    ("a header of the folder's own shadows a higher one",
     {"platform/core/Button.h": "#pragma once", "platform/core/Own.cpp": '#include "Button.h"'}, True, 0, ""),
    ("a name only higher floors have is up",
     {"widgets/Twice.h": "", "client/Twice.h": "", "platform/core/Both.cpp": '#include "Twice.h"'}, True, 1,
     "platform/core/Both.cpp:1: widgets/Twice.h"),
    ("same-floor folders may use each other",
     {"softphone/Wire.h": "", "telephony/Api.h": "", "telephony/Api.cpp": '#include "Wire.h"',
      "softphone/Cam.cpp": '#include "Api.h"'}, True, 0, ""),
    ("a link up a floor is named with its targets", LINK_UP, True, 1,
     "platform/core/CMakeLists.txt (core links buttons): widgets"),
    ("a folder with code and no floor fails", {"newarea/New.cpp": '#include "Model.h"'}, True, 1,
     "newarea/: a top folder with code but no floor"),
    ("an upward include outside git is found too", {"platform/core/Late.cpp": '#include "Button.h"'}, False, 1,
     "platform/core/Late.cpp:1: widgets/Button.h"),
]


def load_check(path):
    loader = importlib.machinery.SourceFileLoader("check_floors", path)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("check_floors", loader))
    loader.exec_module(module)
    return module


def lay_out(root, files, in_git, untracked=None):
    for path, text in {**files, **(untracked or {})}.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text + "\n")
    if in_git:
        subprocess.run(["git", "init", "-q", root], check=True)
        subprocess.run(["git", "-C", root, "add", "--", *files], check=True)


def run(check, root):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        status = check.main(["check-floors", root])
    return status, out.getvalue()


def main():
    check = load_check(sys.argv[1])
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        cases = [(n, {**BASE, **extra}, git, status, line, None) for n, extra, git, status, line in CASES]
        cases.append(("files outside the index are not checked", BASE, True, 0, "",
                      {"platform/core/Stray.cpp": '#include "Button.h"'}))
        for k, (name, files, in_git, want_status, want_line, untracked) in enumerate(cases):
            root = os.path.join(work, str(k))
            lay_out(root, files, in_git, untracked)
            status, out = run(check, root)
            problem = None
            if status != want_status:
                problem = f"exit {status}, expected {want_status}"
            elif not want_line and out:
                problem = "expected no output"
            elif want_line and not any(line.startswith(want_line) for line in out.splitlines()):
                problem = f"no line starting '{want_line}'"
            if problem:
                failures += 1
                print(f"FAIL {name}: {problem}; output:\n{out}")
            else:
                print(f"ok   {name}")
    if failures:
        print(f"{failures} case(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
