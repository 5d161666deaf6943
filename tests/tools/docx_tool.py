"""An independent reader and writer of Word documents for the tests (python-docx).

  docx_tool.py read FILE...         paragraph texts, each followed by U+001E; after each file's, U+001D
  docx_tool.py write FILE < TEXTS   a new document; stdin holds paragraph texts, each followed by U+001E
"""
import sys

import docx

SEPARATOR = "\x1e"
FILE_SEPARATOR = "\x1d"


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "read":
        for each in sys.argv[2:]:
            document = docx.Document(each)
            texts = "".join(p.text + SEPARATOR for p in document.paragraphs)
            sys.stdout.buffer.write((texts + FILE_SEPARATOR).encode("utf-8"))
    elif command == "write":
        document = docx.Document()
        texts = sys.stdin.buffer.read().decode("utf-8").split(SEPARATOR)[:-1]
        for text in texts:
            document.add_paragraph(text)
        document.save(path)
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
