#!/usr/bin/python3
"""Writes Manual.html beside MANUAL.md (and its images/) in a folder: the
manual as a musician opens it, with the pictures in place."""
import pathlib
import sys

import markdown

folder = pathlib.Path(sys.argv[1])
text = (folder / "MANUAL.md").read_text(encoding="utf-8")
body = markdown.markdown(text, extensions=["tables", "toc"], output_format="html")
title = text.splitlines()[0].lstrip("# ").strip() if text else "Manual"
page = f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>{title}</title>
<style>
body {{ font-family: sans-serif; max-width: 52em; margin: 2em auto; padding: 0 1em; line-height: 1.45; color: #222; }}
img {{ max-width: 100%; }}
table {{ border-collapse: collapse; }}
th, td {{ border: 1px solid #bbb; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }}
code {{ background: #f2f2f2; }}
</style>
</head>
<body>
{body}
</body>
</html>
"""
(folder / "Manual.html").write_text(page, encoding="utf-8")
