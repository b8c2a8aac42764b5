#!/usr/bin/env python3
# Writes data/templates/gunman.json, the stationary gunman: static legs, hips that turn (Enemy.hips),
# a torso, head and hanging left arm with colliders on layer "Enemy", and a gun arm without
# colliders (the sight ray leaves the gun clear of the body) bent by a FABRIK solver toward the
# player. Its gun is a Weapon firing the enemy bullet with the enemy's own muzzle flash (never
# the player's held-weapon templates). Run from the repository root: python3 tools/make_gunman_template.py
import json
def m(name, kind, mat, pos, scale, rot=None, layer="Enemy", collider=None, shadows=True):
    o = {"name": name, "layer": layer, "transform": {"position": pos, "scale": scale}, "components": []}
    if rot: o["transform"]["rotation"] = rot
    if collider: o["components"].append(collider)
    o["components"].append({"type": "MeshRenderer", "mesh": kind, "material": mat})
    if not shadows: o["components"][-1]["castShadows"] = False
    return o
BOX = {"type": "BoxCollider"}
SPH = {"type": "SphereCollider"}
body, limb, vest, visor, gun = ("materials/GunmanBody.json", "materials/EnemyLimb.json", "materials/GunmanVest.json",
                                "materials/GunmanVisor.json", "materials/GunMetal.json")
gun_obj = {"name": "Gun", "transform": {"position": [0, 0.02, 0.08]},
           "components": [{"type": "Weapon", "bullet": "templates/enemy_bullet.json",
                           "muzzle": "templates/fx/enemy_muzzle_flash.json",
                           "gunTip": "Hips/Torso/RightUpperArm/RightForearm/RightHand/Gun/Tip",
                           "force": 1500, "cooldown": 1}],
           "children": [m("Body", "cube", gun, [0, 0.03, 0.1], [0.07, 0.1, 0.36], layer="Default"),
                        m("Barrel", "cube", gun, [0, 0.05, 0.33], [0.04, 0.04, 0.2], layer="Default"),
                        m("Grip", "cube", gun, [0, -0.06, 0.0], [0.05, 0.14, 0.06], [15, 0, 0], layer="Default"),
                        m("Sight", "cube", "materials/GunmanVisor.json", [0, 0.095, 0.02], [0.03, 0.03, 0.06],
                          layer="Default", shadows=False),
                        {"name": "Tip", "transform": {"position": [0, 0.05, 0.46]}}]}
hand = {"name": "RightHand", "transform": {"position": [0, 0, 0.28]},
        "components": [{"type": "FabrikSolver", "chainLength": 2, "iterations": 6}],
        "children": [m("Mesh", "cube", limb, [0, 0, 0], [0.09, 0.09, 0.09], layer="Default"), gun_obj]}
fore = {"name": "RightForearm", "transform": {"position": [0, 0, 0.3]},
        "children": [m("Mesh", "cube", body, [0, 0, 0.14], [0.1, 0.1, 0.28], layer="Default"), hand]}
upper = {"name": "RightUpperArm", "transform": {"position": [0.3, 0.45, 0.02]},
         "children": [m("Mesh", "cube", body, [0, 0, 0.15], [0.12, 0.12, 0.3], layer="Default"), fore]}
left = {"name": "LeftArm", "transform": {"position": [-0.3, 0.45, 0], "rotation": [0, 0, -8]},
        "children": [m("Mesh", "cube", body, [0, -0.28, 0], [0.12, 0.56, 0.12], collider=BOX),
                     m("Hand", "cube", limb, [0, -0.6, 0], [0.09, 0.09, 0.09])]}
head = {"name": "Head", "transform": {"position": [0, 0.72, 0]},
        "children": [m("Mesh", "sphere", limb, [0, 0.05, 0], [0.3, 0.3, 0.3], collider=SPH),
                     m("Visor", "cube", visor, [0, 0.07, 0.12], [0.24, 0.07, 0.1], shadows=False)]}
torso = {"name": "Torso", "transform": {"position": [0, 0.08, 0]},
         "children": [m("Mesh", "cube", body, [0, 0.27, 0], [0.5, 0.5, 0.28], collider=BOX),
                      m("Vest", "cube", vest, [0, 0.3, 0.02], [0.52, 0.3, 0.3]),
                      head, left, upper]}
hips = {"name": "Hips", "transform": {"position": [0, 0.95, 0]},
        "children": [m("Mesh", "cube", limb, [0, 0, 0], [0.42, 0.2, 0.26], collider=BOX), torso]}
legs = {"name": "Legs", "children": [
    m("Left Leg", "cube", limb, [-0.12, 0.45, 0], [0.15, 0.9, 0.17], collider=BOX),
    m("Right Leg", "cube", limb, [0.12, 0.45, 0], [0.15, 0.9, 0.17], collider=BOX),
    m("Left Boot", "cube", limb, [-0.12, 0.05, 0.05], [0.17, 0.1, 0.27]),
    m("Right Boot", "cube", limb, [0.12, 0.05, 0.05], [0.17, 0.1, 0.27])]}
g = {"name": "Gunman", "layer": "Enemy",
     "components": [{"type": "Enemy", "hips": "Hips", "gun": "Hips/Torso/RightUpperArm/RightForearm/RightHand/Gun",
                     "ik": "Hips/Torso/RightUpperArm/RightForearm/RightHand"}],
     "children": [legs, hips]}

def pretty(x, ind=0):
    s = json.dumps(x)
    if len(s) + ind <= 110: return s
    pad = " " * (ind + 2)
    if isinstance(x, dict):
        return "{\n" + ",\n".join(pad + json.dumps(k) + ": " + pretty(v, ind + 2) for k, v in x.items()) + "\n" + " " * ind + "}"
    if isinstance(x, list):
        return "[\n" + ",\n".join(pad + pretty(v, ind + 2) for v in x) + "\n" + " " * ind + "]"
    return s

open("data/templates/gunman.json", "w").write(pretty(g) + "\n")
