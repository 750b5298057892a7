#!/usr/bin/env python3
"""Cuts examples/session.vmtx into small seed documents in fuzz/seeds/: the
header with one track, one top-level section at a time, and a few documents
that reach the reader's edges and bounds."""
import pathlib
import re
import xml.etree.ElementTree as ET

root_dir = pathlib.Path(__file__).resolve().parent.parent
out = root_dir / "fuzz" / "seeds"
out.mkdir(exist_ok=True)
# Python's parser reads XML 1.0 only: the example's character references to
# control characters travel through as private-use markers.
source = (root_dir / "examples" / "session.vmtx").read_text(encoding="utf-8-sig")
source = source.replace('version="1.1"', 'version="1.0"', 1)
source = re.sub(r"&#x([0-9A-Fa-f]+);", lambda m: f"\uE000{m.group(1)}\uE001", source)
document = ET.fromstring(source)
session = document.find("session")


def write(name, element):
    text = ET.tostring(element, encoding="unicode")
    version = "1.1" if "\uE000" in text else "1.0"
    text = re.sub("\uE000([0-9A-Fa-f]+)\uE001", r"&#x\1;", text)
    declaration = f'<?xml version="{version}" encoding="UTF-8"?>\n'
    (out / f"{name}.vmtx").write_text(declaration + text + "\n", encoding="utf-8")


def shell():
    vmtx = ET.Element("vmtx", document.attrib)
    header = ET.SubElement(vmtx, "session", session.attrib)
    return vmtx, header


for index, track in enumerate(session.find("tracks")):
    vmtx, header = shell()
    ET.SubElement(header, "tracks").append(track)
    write(f"track-{index:02}-{track.tag}", vmtx)

for child in session:
    if child.tag != "tracks":
        vmtx, header = shell()
        header.append(child)
        write(f"session-{child.tag}", vmtx)

for child in document:
    if child.tag != "session":
        vmtx = ET.Element("vmtx", document.attrib)
        vmtx.append(child)
        write(f"root-{child.tag}", vmtx)

edges = {
    "empty-root": '<vmtx version="1.0"/>',
    "not-a-session": "<session/>",
    "unknown-elements": '<vmtx><unknown a="1"><session/></unknown><session><x><tracks/></x></session></vmtx>',
    "cdata-and-refs": '<vmtx><session><name><![CDATA[a]]>&#x9;&amp;b</name></session></vmtx>',
    "xml-1.1": '<?xml version="1.1"?><vmtx><session><name>&#x1;</name></session></vmtx>',
    "unclosed": "<vmtx><session><tracks><audioTrack id=\"1\">",
}
# Small forms of documents made to pass the reader's bounds.
entity = '<!DOCTYPE vmtx [<!ENTITY e "' + "x" * 1000 + '">]>'
prefixes = "".join(f' xmlns:p{i}="urn:{i}"' for i in range(1000))
edges.update({
    "bound-entity-in-name": entity + "<vmtx><session><name>" + "&e;" * 2000 + "</name></session></vmtx>",
    "bound-entity-in-attribute": entity + '<vmtx><session name="' + "&e;" * 2000 + '"/></vmtx>',
    "bound-default-on-clips": '<!DOCTYPE vmtx [<!ATTLIST audioClip name CDATA "' + "n" * 10000 + '">]>'
    + '<vmtx><session><tracks><audioTrack id="1">' + '<audioClip id="2"/>' * 200
    + "</audioTrack></tracks></session></vmtx>",
    "bound-namespace-name": '<vmtx xmlns:p="urn:' + "u" * 10000 + '"><session>' + "<p:x/>" * 2000 + "</session></vmtx>",
    "bound-prefixes": "<vmtx><session><x" + prefixes + "".join(f' p{i}:a="1"' for i in range(1000)) + "/></session></vmtx>",
    "bound-namespaces": "<vmtx" + prefixes[:prefixes.index(" xmlns:p200=")] + "><session"
    + prefixes[prefixes.index(" xmlns:p200="):prefixes.index(" xmlns:p300=")] + "/></vmtx>",
    "bound-attributes": "<vmtx><session" + "".join(f' a{i}="1"' for i in range(1001)) + "/></vmtx>",
    "bound-white-space": "<vmtx><session><name>a</name>" + " " * 60000 + "<tracks/></session></vmtx>",
    "schema-hint": '<vmtx xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation="vmtx.xsd">'
    + '<session sampleRate="48000"><name>hinted</name></session></vmtx>',
})
for name, text in edges.items():
    (out / f"{name}.vmtx").write_text(text + "\n", encoding="utf-8")
