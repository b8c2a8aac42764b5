#!/usr/bin/env python3
# Writes the active-ragdoll enemy templates, data/templates/enemy.json (a sword-holding grunt),
# enemy_reacher.json (its right arm reaches for the player on arm IK) and enemy_archer.json (a bow,
# arrows), from one description of the skeleton: bones, masses, colliders, joints, meshes, legs,
# health bar, brain. Run from the repository root
# after changing a number here:  python3 tools/make_enemy_templates.py
# docs/enemies.md explains the figures chosen.
import json, sys

# The figure's size. The skeleton below is described at 1.74 m (top of the head); every length of
# it (bone places, colliders, meshes, joint anchors, poles, IK targets, the foot lift, the weapons,
# the arrow's launch point, the health bar's height) is multiplied by SCALE when it is written, so
# a grunt stands 2.52 m tall, its visor level with the player's eye (about 2.2 m up, the player's
# body 3 m). The masses are kept: the balance forces are multiples of the weight and need no change,
# the player (3 kg) and its weapons meet the same bodies as before, and the numbers below that are
# not multiples of the weight are scaled where noted.
SCALE = 1.45

def mesh(name, kind, mat, pos, scale, rot=None, shadows=True):
    o = {"name": name, "layer": "Enemy", "transform": {"position": pos, "scale": scale},
         "components": [{"type": "MeshRenderer", "mesh": kind, "material": mat}]}
    if rot: o["transform"]["rotation"] = rot
    if not shadows: o["components"][0]["castShadows"] = False
    return o

def capsule_mesh(name, mat, centre, r, h):
    return mesh(name, "capsule", mat, centre, [2*r, h/2, 2*r])

def bone(name, pos, rot, mass, colliders, children, joint=None, kinematic=False, rb_extra=None):
    comps = [{"type": "Rigidbody", "mass": mass, "angularDrag": 2, "drag": 0.2}]
    if kinematic: comps[0]["isKinematic"] = True
    if rb_extra: comps[0].update(rb_extra)
    comps += colliders
    if joint: comps.append(joint)
    o = {"name": name, "layer": "Enemy", "transform": {"position": pos}, "components": comps, "children": children}
    if rot: o["transform"]["rotation"] = rot
    return o

def cj(connected, axis, swing, lo, hi, s1, s2):
    return {"type": "CharacterJoint", "connectedBody": connected, "axis": axis, "swingAxis": swing,
            "lowTwistLimit": lo, "highTwistLimit": hi, "swing1Limit": s1, "swing2Limit": s2}

LEG = 0.43
KNEE = 17.5

def leg(side, sx):
    s = side
    foot = {"name": s + "Foot", "layer": "Enemy",
            "transform": {"position": [0, -LEG, 0], "rotation": [-KNEE, 0, 0]},
            "components": [
                {"type": "BoxCollider", "size": [0.11, 0.07, 0.24], "center": [0, 0.035, 0.06]},
                {"type": "SphereCollider", "isTrigger": True, "radius": 0.08, "center": [0, 0.04, 0]},
                {"type": "SmokeLeg", "smokeFx": "templates/fx/foot_smoke.json", "cooldown": 0.35},
                {"type": "FabrikSolver", "chainLength": 2, "target": "Targets/" + s + "FootTarget",
                 "pole": "Pelvis/" + s + "KneePole", "iterations": 4}],
            "children": [mesh("Mesh", "cube", "materials/EnemyLimb.json", [0, 0.035, 0.06], [0.11, 0.07, 0.24])]}
    shin = bone(s + "Shin", [0, -LEG, 0], [2 * KNEE, 0, 0], 0.8,
                [{"type": "CapsuleCollider", "radius": 0.065, "height": 0.44, "center": [0, -0.215, 0]}],
                [capsule_mesh("Mesh", "materials/EnemyLimb.json", [0, -0.215, 0], 0.065, 0.44), foot],
                kinematic=True)
    thigh = bone(s + "Thigh", [sx * 0.11, 0.15, 0], [-KNEE, 0, 0], 1.2,
                 [{"type": "CapsuleCollider", "radius": 0.078, "height": 0.46, "center": [0, -0.215, 0]}],
                 [capsule_mesh("Mesh", "materials/EnemyLimb.json", [0, -0.215, 0], 0.078, 0.46), shin],
                 kinematic=True)
    return thigh

def arm(side, sx, body_mat, sword_arm, reacher, bow_arm=False):
    s = side
    fore_children = [capsule_mesh("Mesh", "materials/EnemyLimb.json", [0, -0.13, 0], 0.055, 0.3),
                     mesh("Hand", "cube", "materials/EnemyHead.json", [0, -0.29, 0], [0.09, 0.09, 0.09])]
    if sword_arm:
        # The held sword is part of the forearm's body (no body of its own, so it weighs nothing on
        # the balance): the swing's push on the forearm carries the blade, and its strikes reach
        # the DamagePlayer on it.
        fore_children.append({"name": "Sword", "layer": "Enemy",
            "transform": {"position": [0, -0.29, 0.02], "rotation": [-30, 0, 0]},
            "components": [{"type": "BoxCollider", "size": [0.05, 0.025, 0.8], "center": [0, 0, 0.5]},
                           {"type": "DamagePlayer", "damage": 40, "blood": "templates/fx/blood.json",
                            "swordHit": "templates/fx/sword_hit.json",
                            "swordTip": "Pelvis/Torso/" + s + "UpperArm/" + s + "Forearm/Sword/Tip",
                            "enemyTorso": "Pelvis/Torso"}],
            "children": [{"name": "ModelScale", "transform": {"scale": [1, 1, 1]}, "children": [
                             {"template": "templates/sword_model.json", "name": "Model"}]},
                         {"name": "Tip", "transform": {"position": [0, 0, 0.9]}}]})
    if bow_arm:
        # The archer's bow in its left hand: a stave of three bars and a string, all visual.
        fore_children.append({"name": "Bow", "transform": {"position": [0, -0.29, 0.02], "rotation": [80, 0, 0]},
            "children": [
                mesh("Grip", "cube", "materials/EnemyBow.json", [0, 0, 0], [0.05, 0.16, 0.05]),
                mesh("Upper Limb", "cube", "materials/EnemyBow.json", [0, 0.3, -0.06], [0.04, 0.46, 0.04], [-16, 0, 0]),
                mesh("Lower Limb", "cube", "materials/EnemyBow.json", [0, -0.3, -0.06], [0.04, 0.46, 0.04], [16, 0, 0]),
                mesh("String", "cube", "materials/EnemyBowString.json", [0, 0, -0.15], [0.012, 1.04, 0.012],
                     shadows=False)]})
    arm_reaches = reacher and sx > 0
    if arm_reaches:
        fore_children.append({"name": s + "HandTip", "layer": "Enemy", "transform": {"position": [0, -0.3, 0]},
            "components": [{"type": "FabrikSolver", "chainLength": 2, "pole": "Pelvis/Torso/" + s + "ElbowPole",
                            "iterations": 4}]})
    fore_rot = [-35, 0, 0] if arm_reaches else [-15, 0, 0]
    fore_joint = None if arm_reaches else cj("Pelvis/Torso/" + s + "UpperArm", [1, 0, 0], [0, 1, 0], -40, 25, 6, 6)
    fore = bone(s + "Forearm", [0, -0.29, 0], fore_rot, ARM_FORE, 
                [{"type": "CapsuleCollider", "radius": 0.055, "height": 0.3, "center": [0, -0.13, 0]}],
                fore_children, fore_joint, kinematic=arm_reaches)
    up_rot = [-30, 0, sx * 10] if arm_reaches else [0, 0, sx * 6]
    up_joint = None if arm_reaches else cj("Pelvis/Torso", [0, 1, 0], [1, 0, 0], -20, 20, 40, 25)
    upper = bone(s + "UpperArm", [sx * 0.29, 0.42, 0], up_rot, ARM_UP,
                 [{"type": "CapsuleCollider", "radius": 0.062, "height": 0.32, "center": [0, -0.14, 0]}],
                 [capsule_mesh("Mesh", body_mat, [0, -0.14, 0], 0.062, 0.32), fore],
                 up_joint, kinematic=arm_reaches)
    return upper

# The brain's level data. A grunt closes in to KEEP_DISTANCE of the player (pelvis to the player's
# centre: its sword's reach), swings once the player is within SWING_RANGE with a one-step push of
# SWING_FORCE on its sword arm, and then pulls that arm toward the player for HOLD_LENGTH seconds
# with HOLD_FORCE per metre; an archer shoots within ARCHER_RANGE. The reacher and the archer keep
# the brain's own distance (4.3 m). The brain's own swing (3000 N, 60 N s in its one step) is seven
# times this whole skeleton's momentum at 1 m/s: it throws a grunt onto the player it swings at.
# On the unscaled figure 1.5 m, 2 m, 400 N and 40 were tuned; at SCALE 1.45:
# - the arm is longer at the same mass (its inertia about the shoulder grows with SCALE squared),
#   so the push and the pull grow with SCALE to turn it through the same arc: 580 N and 58;
# - the distances are 3D, from a pelvis that now stands 0.97 m up (0.67 before) to the player's
#   centre 1.5 m up: 1.75 m is 1.67 m apart on the ground (1.25 before), and the blade lands about
#   six swings in ten, as before; at 1.95 m (the gap to the player's surface scaled in full) it
#   lands one in four, since the arc that hits is the low end of the swing.
# The swing leans the body by some 20 degrees at most, short of the 30 at which it would tumble
# (at 800 N a tenth of the swings threw it over).
KEEP_DISTANCE = 1.75
SWING_RANGE = 2.5
SWING_FORCE = 400.0 * SCALE
HOLD_FORCE = 40.0 * SCALE
HOLD_LENGTH = 0.3
ARCHER_RANGE = 40.0
# The chase's push (RigidEnemy.moveSpeed, m/s^2 against the active drag of 5): about 1.4 m/s. A
# harder push tips the body forward faster than its legs step under it.
CHASE_PUSH = 4.0
# The turning torque is the weight times the yaw error times this gain; the body's moment of inertia
# grows with the square of its size, so the gain does too (the brain's default is 0.05).
TURN_GAIN = 0.05 * SCALE * SCALE
# The feet's ground check (RigidEnemy.groundCheckRadius, 0.2 m on the unscaled figure) and the foot
# lift at the start of a step (IkEnemy.upAmount, 0.9 m) are lengths of the figure.
GROUND_CHECK = 0.2 * SCALE

# Masses (kg). Most of the weight sits low in the pelvis: it keeps the upright couple between head
# and torso well ahead of the body's tipping, and the recovery lift can raise the upper body.
PELVIS_M = 5.0
TORSO_M = 1.5
ARM_UP = 0.3
ARM_FORE = 0.25
# The reacher's right arm is kinematic (weightless), so its pelvis's centre of mass is moved this
# far toward the hanging left arm, under the whole body's: found by standing one still.
PELVIS_X = -0.052

def enemy(name, display, body_mat, kind):
    reacher = kind == "reacher"
    archer = kind == "archer"
    head = bone("Head", [0, 0.52, 0], None, 1.0,
                [{"type": "SphereCollider", "radius": 0.14, "center": [0, 0.15, 0]}],
                [mesh("Mesh", "sphere", "materials/EnemyHead.json", [0, 0.15, 0], [0.28, 0.28, 0.28]),
                 mesh("Visor", "cube", "materials/EnemyVisor.json", [0, 0.17, 0.115], [0.22, 0.06, 0.08]),
                 {"name": "HealthCanvas", "layer": "UI", "transform": {"position": [0, 0.62, 0], "scale": 0.0045},
                  "components": [{"type": "Canvas", "renderMode": "WorldSpace", "referenceResolution": [200, 64],
                                  "occludedBy": ["Ground"]}],
                  "children": [
                    {"name": "Name", "components": [
                        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.5], "sizeDelta": [0, 0]},
                        {"type": "Text", "text": display, "fontSize": 30, "alignment": "MiddleCenter", "wrap": False,
                         "color": [1, 1, 1, 0.95]}]},
                    {"name": "Bar", "components": [
                        {"type": "RectTransform", "anchorMin": [0.5, 0.76], "anchorMax": [0.5, 0.76], "sizeDelta": [184, 22]},
                        {"type": "Image", "color": [0.06, 0.06, 0.08, 0.85], "cornerRadius": 4},
                        {"type": "ProgressiveBar", "currentBar": "Pelvis/Torso/Head/HealthCanvas/Bar/Fill",
                         "barSpeed": 10, "popSize": 1.5, "popOut": True}],
                     "children": [
                        {"name": "Fill", "components": [
                            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-6, -6],
                             "pivot": [0, 0.5], "anchoredPosition": [3, 0]},
                            {"type": "Image", "color": [0.95, 0.22, 0.18, 1], "cornerRadius": 3}]}]}]}],
                cj("Pelvis/Torso", [0, 1, 0], [1, 0, 0], -25, 25, 10, 10))
    torso_children = [mesh("Mesh", "cube", body_mat, [0, 0.25, 0], [0.44, 0.46, 0.25]),
                      mesh("Belt", "cube", "materials/EnemyLimb.json", [0, 0.03, 0], [0.46, 0.06, 0.27]),
                      {"name": "GrapplePoint", "tag": "GrapplePoint", "layer": "Enemy",
                       "transform": {"position": [0, 0.32, -0.14]}},
                      head, arm("Left", -1, body_mat, False, False, archer),
                      arm("Right", 1, body_mat, kind == "grunt", reacher)]
    if reacher:
        torso_children.append({"name": "RightElbowPole", "transform": {"position": [0.55, 0.1, -0.4]}})
    if archer:
        # Arrows leave from here, ahead of the chest and clear of the body's own colliders.
        torso_children.append({"name": "ArrowSpawn", "transform": {"position": [-0.1, 0.36, 0.5]}})
    torso = bone("Torso", [0, 0.26, 0], None, TORSO_M,
                 [{"type": "BoxCollider", "size": [0.44, 0.46, 0.25], "center": [0, 0.25, 0]}],
                 torso_children,
                 cj("Pelvis", [0, 1, 0], [1, 0, 0], -2, 2, 2, 2))
    # The reacher's right arm is kinematic (it weighs nothing), so its pelvis's centre of mass sits
    # under the whole body's, toward the hanging left arm: the leg push then tips nothing.
    px = PELVIS_X if reacher else 0
    pelvis = bone("Pelvis", [0, 0.67, 0], None, PELVIS_M,
                  [{"type": "BoxCollider", "size": [0.36, 0.28, 0.22], "center": [px, 0.08, 0]}],
                  [mesh("Mesh", "cube", "materials/EnemyLimb.json", [0, 0.08, 0], [0.36, 0.28, 0.22]),
                   {"name": "LeftKneePole", "transform": {"position": [-0.13, -0.2, 1.2]}},
                   {"name": "RightKneePole", "transform": {"position": [0.13, -0.2, 1.2]}},
                   torso, leg("Left", -1), leg("Right", 1)],
                  rb_extra={"drag": 5, "angularDrag": 5})
    player = {"type": "Player", "name": display, "hp": 100,
              "healthBar": "Pelvis/Torso/Head/HealthCanvas/Bar",
              "nameField": "Pelvis/Torso/Head/HealthCanvas/Name",
              "bloodFx": "templates/fx/blood.json", "killFx": "templates/fx/enemy_kill.json",
              "rightShoulder": "Pelvis/Torso/RightUpperArm",
              "rightHand": "Pelvis/Torso/RightUpperArm/RightForearm"}
    if reacher:
        player["ikHand"] = "Pelvis/Torso/RightUpperArm/RightForearm/RightHandTip"
    elif kind == "grunt":
        player["sword"] = "templates/loose_sword.json"
        player["currentSword"] = "Pelvis/Torso/RightUpperArm/RightForearm/Sword"
        player["damagePlayer"] = "Pelvis/Torso/RightUpperArm/RightForearm/Sword"
    # The brain: chase to 4.3 m, face the player, swing (or shoot) within `distance`.
    brain = {"type": "PlayerController", "rootRb": "Pelvis", "torsoRb": "Pelvis/Torso",
             "armsRb": ["Pelvis/Torso/LeftUpperArm", "Pelvis/Torso/RightUpperArm"], "sfx": "Attack Sound"}
    if kind == "grunt":
        brain.update({"weapon": "Pelvis/Torso/RightUpperArm/RightForearm", "distance": r(SWING_RANGE),
                      "keepDistance": r(KEEP_DISTANCE), "swingForce": r(SWING_FORCE),
                      "attackHoldForce": r(HOLD_FORCE), "attackHoldLength": HOLD_LENGTH})
    if archer:
        brain.update({"archer": True, "distance": ARCHER_RANGE, "bow": "Pelvis/Torso/ArrowSpawn",
                      "arrow": "templates/arrow.json"})
    components = [
        {"type": "RigidEnemy", "root": "Pelvis", "torso": "Pelvis/Torso", "head": "Pelvis/Torso/Head",
         "moveSpeed": CHASE_PUSH,
         "maxRotationForce": r(TURN_GAIN), "groundCheckRadius": r(GROUND_CHECK)},
        {"type": "IkEnemy", "whatIsGround": ["Ground"], "heightAboveGround": 0,
         "legs": ["Pelvis/LeftThigh/LeftShin/LeftFoot", "Pelvis/RightThigh/RightShin/RightFoot"],
         "legTargetOffset": [0.4, 0, 0], "root": "Pelvis", "legSpeed": 10, "upAmount": r(0.9 * SCALE)},
        player, brain]
    if archer: components.append({"type": "Archer"})
    sound = {"name": "Attack Sound", "components": [
        {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "minDistance": 3},
        {"type": "RandomSfx", "sounds": ["Sounds/SwordSwing"], "minPitch": 0.85, "maxPitch": 1.15,
         "dontPlayOnAwake": True}]}
    return {
        "name": name, "layer": "Enemy",
        "components": components,
        "children": [pelvis, sound, {"name": "Targets", "children": [
            {"name": "LeftFootTarget", "transform": {"position": [-0.11, 0, 0]}},
            {"name": "RightFootTarget", "transform": {"position": [0.11, 0, 0]}}]}]}

def r(v):
    return round(v, 4)

def scaled(o):
    """The object tree `o` with every length of the figure multiplied by SCALE."""
    t = o.get("transform")
    if t and "position" in t:
        t["position"] = [r(v * SCALE) for v in t["position"]]
    comps = o.get("components", [])
    if t and "scale" in t and (o.get("name") == "ModelScale" or any(c["type"] == "MeshRenderer" for c in comps)):
        t["scale"] = [r(v * SCALE) for v in t["scale"]]
    for c in comps:
        if c["type"] in ("BoxCollider", "SphereCollider", "CapsuleCollider"):
            for k in ("size", "center"):
                if k in c: c[k] = [r(v * SCALE) for v in c[k]]
            for k in ("radius", "height"):
                if k in c: c[k] = r(c[k] * SCALE)
    for ch in o.get("children", []):
        scaled(ch)
    return o

def pretty(x, ind=0):
    s = json.dumps(x)
    if len(s) + ind <= 110: return s
    pad = " " * (ind + 2)
    if isinstance(x, dict):
        items = [pad + json.dumps(k) + ": " + pretty(v, ind + 2) for k, v in x.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * ind + "}"
    if isinstance(x, list):
        return "[\n" + ",\n".join(pad + pretty(v, ind + 2) for v in x) + "\n" + " " * ind + "]"
    return s

folder = sys.argv[1] if len(sys.argv) > 1 else "data/templates"
for n, d, m, k, f in [("Enemy", "GRUNT", "materials/EnemyBody.json", "grunt", "enemy.json"),
                      ("Reacher", "REACHER", "materials/EnemyReacher.json", "reacher", "enemy_reacher.json"),
                      ("Archer", "ARCHER", "materials/EnemyArcher.json", "archer", "enemy_archer.json")]:
    with open(folder + "/" + f, "w") as out:
        out.write(pretty(scaled(enemy(n, d, m, k))) + "\n")
