#!/usr/bin/python3
"""Writes head data sets that must be refused into a folder, each a copy of a real SOFA file
with one fault, made with h5py (HDF5 as written by the reference library, not by the reader
under test).

usage: make_bad_sofa.py GOOD.sofa OUT-DIR
"""

import os
import shutil
import sys

import h5py
import numpy as np

good, out = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)


def copy(name):
    path = os.path.join(out, name)
    shutil.copyfile(good, path)
    # Objects written in the 1.8 formats, which the reader under test reads.
    return h5py.File(path, "r+", libver="v108")


def replace(f, name, data):
    """A variable with new contents (and shape), keeping its attributes and dimension scales."""
    old = f[name]
    attrs = {k: v for k, v in old.attrs.items() if k not in ("DIMENSION_LIST",)}
    scales = [[s.name for s in old.dims[i].values()] for i in range(len(old.dims))]
    del f[name]
    new = f.create_dataset(name, data=data, chunks=True if data.size else None, compression="gzip" if data.size else None)
    for k, v in attrs.items():
        new.attrs[k] = v
    for i, names in enumerate(scales[: new.ndim]):
        for s in names:
            new.dims[i].attach_scale(f[s])


with open(os.path.join(out, "text.sofa"), "w") as t:
    t.write("not a data set\n")
open(os.path.join(out, "empty.sofa"), "w").close()

with h5py.File(os.path.join(out, "plain.sofa"), "w") as f:
    f.create_dataset("numbers", data=np.arange(10.0))

with copy("convention.sofa") as f:
    # Of the same fixed-length type, as the reader expects its attributes.
    f.attrs.modify("SOFAConventions", np.bytes_("GeneralTF".ljust(len(f.attrs["SOFAConventions"]), "\0")))

with copy("nan.sofa") as f:
    f["Data.IR"][3, 1, 20] = np.nan

with copy("infinite.sofa") as f:
    f["Data.IR"][100, 0, 5] = np.inf

with copy("rate.sofa") as f:
    f["Data.SamplingRate"][...] = 0.0

with copy("silent.sofa") as f:
    f["Data.IR"][...] = np.zeros(f["Data.IR"].shape)

with copy("inconsistent.sofa") as f:
    replace(f, "SourcePosition", f["SourcePosition"][:700, :])

with copy("empty-dimension.sofa") as f:
    replace(f, "Data.IR", np.zeros((710, 2, 0)))

with copy("few-directions.sofa") as f:
    # Every measurement at one of six directions in front.
    pos = f["SourcePosition"][...]
    pos[:, 0] = (np.arange(len(pos)) % 6) * 10.0
    pos[:, 1] = 0.0
    f["SourcePosition"][...] = pos

with copy("one-side.sofa") as f:
    # Plenty of directions, all on the left: nothing measured on the right.
    pos = f["SourcePosition"][...]
    pos[:, 0] = pos[:, 0] % 120.0
    f["SourcePosition"][...] = pos
