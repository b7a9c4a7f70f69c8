#!/usr/bin/env python3
"""Writes the asset-bundle fixtures under StreamingAssets/AssetBundles/.

Each bundle is a zip archive holding its assets under
"assets/app/bundles/resources/<lower-case path>"; the manifest bundle
"AssetBundles" holds "assetbundlemanifest.json". Run from this folder.
"""
import json
import os
import zipfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "StreamingAssets", "AssetBundles")
PREFIX = "assets/app/bundles/resources/"


def write(name, files):
    path = os.path.join(ROOT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for inner, text in files.items():
            # Fixed timestamps keep the archives byte-identical between runs.
            info = zipfile.ZipInfo(inner, date_time=(2020, 1, 1, 0, 0, 0))
            z.writestr(info, text)


manifest = {
    "bundles": {
        "effects/fire.bundle": {"dependencies": ["shared/common.bundle"]},
        # common and fire need each other: a ring the download must not follow forever.
        "shared/common.bundle": {"dependencies": ["shared/base.bundle", "effects/fire.bundle"]},
        "shared/base.bundle": {"dependencies": []},
        "prefabs/bundled.bundle": {"dependencies": []},
    }
}

write("AssetBundles", {"assetbundlemanifest.json": json.dumps(manifest, indent=2)})
write("effects/fire.bundle", {PREFIX + "effects/fire.prefab": json.dumps({"name": "Fire"})})
write("shared/common.bundle", {PREFIX + "shared/common.prefab": json.dumps({"name": "Common"})})
write("shared/base.bundle", {PREFIX + "shared/base.prefab": json.dumps({"name": "Base"})})
# Loaded by Asset<T> in bundle mode as "Prefabs/Bundled".
write("prefabs/bundled.bundle", {PREFIX + "prefabs/bundled.prefab": json.dumps({"name": "BundledCrate"})})
# Not an archive: a bundle request for it finds no bundle.
with open(os.path.join(ROOT, "prefabs", "broken.bundle"), "w") as f:
    f.write("not a zip archive\n")
