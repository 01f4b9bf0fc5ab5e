#!/usr/bin/env python3
"""Writes the home scene (assets/scenes/Home.json, build index 1): the turntable, the home
controller with the shop's and the lobby's parts beside it, the home messages' network
view, and the screen's panels and buttons.

Widgets sit on a 1920 x 1080 canvas, placed from its centre. Every button names the
method its click calls on the "HomeManager" object's components (or on its own card).

Run from anywhere: python3 assets/tools/make_home.py
"""

import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no cache folder beside the assets
from make_arenas import HEROES, PANEL, dump  # noqa: E402

SCENE = Path(__file__).resolve().parent.parent / "scenes" / "Home.json"
SCENE_VIEW_HOME = 1  # the home messages' view id, the same on every client
CONTROLLER = "HomeManager"
MODE_BUTTONS = ["_BattleCompetitive", "_BattleCaptureTheFlag", "_BattleManVSMachine", "_BattlePayload",
                "_BattleImpostor"]
MODE_NAMES = ["Competitive", "Capture The Flag", "Robot Waves", "Payload", "Spy Impostor"]


def rect(width, height):
    return {"type": "RectTransform", "width": width, "height": height}


def node(name, x=0, y=0, components=(), children=(), active=True):
    n = {"name": name}
    if not active:
        n["active"] = False
    if x or y:
        n["position"] = [x, y, 0]
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def text(name, value="", x=0, y=0, width=400, height=48, font=30):
    return node(name, x, y, [rect(width, height), {"type": "Text", "text": value, "fontSize": font}])


def button(name, label, method, x=0, y=0, width=240, height=70, target=CONTROLLER, active=True):
    click = {"type": "Button", "onClick": [method]}
    if target:
        click["onClickTarget"] = target
    return node(name, x, y, [rect(width, height), {"type": "Image", "colour": [0.2, 0.45, 0.7, 1]}, click],
                [text("Label", label, width=width, height=height, font=26)], active=active)


def panel(name, width, height, children, active=False, x=0, y=0, colour=PANEL):
    return node(name, x, y, [rect(width, height), {"type": "Image", "colour": list(colour)}], children, active)


def selection_panel():
    # Clear, so the turntable shows through.
    return panel("SelectionPanel", 1920, 1080, active=True, colour=(0, 0, 0, 0), children=[
        text("TxtName", "Loading...", -700, 480),
        text("TxtCoin", "0", 500, 480, width=200),
        text("TxtDiamond", "0", 750, 480, width=200),
        text("TxtSpeed", "", -700, 100),
        text("TxtHealth", "", -700, 40),
        text("TxtDamage", "", -700, -20),
        text("TxtVersion", "", -800, -510, width=240, font=20),
        button("BtnBattle", "Battle", "_SelectMode", 700, -420, width=320, height=100),
        button("BtnClasses", "Heroes", "OpenClassesPanel", -700, -300),
        button("BtnShop", "Shop", "_OpenShop", -700, -400),
        button("BtnHome", "Home", "_Home", -700, -200),
        button("BtnSetting", "Settings", "_OpenSetting", 860, 400, width=120),
        button("CoinBtn", "+", "_GetMoreCoin", 620, 480, width=60, height=48, active=False),
        button("DonateButton", "Donate", "_Donate", 860, 300, width=160, active=False),
        button("VideoButton", "Video", "_GetMoreCoin", 860, 200, width=160, active=False),
    ])


def mode_list():
    buttons = [button(f"BtnMode{m}", MODE_NAMES[m], MODE_BUTTONS[m], 0, 200 - 100 * m, width=400)
               for m in range(len(MODE_BUTTONS))]
    return panel("GameModes", 480, 560, buttons, x=600, y=0)


def hero_cards():
    cards = []
    for i, hero in enumerate(HEROES):
        card = {"type": "HeroShop", "id": i, "nameHero": hero,
                "heroPrefap": f"Characters/Showcase/{hero}",
                "lockPanel": f"Canvas/ClassesPanel/HeroCard{i}/LockPanel"}
        cards.append(node(f"HeroCard{i}", -600 + 300 * (i % 5), 200 - 300 * (i // 5), [
            rect(260, 260), {"type": "Image", "colour": [0.86, 0.82, 0.72, 1]}, card,
            {"type": "Button", "onClick": ["Select"]}], [
            text("TxtHero", hero, 0, -100, width=240),
            node("LockPanel", components=[rect(260, 260), {"type": "Image", "colour": [0, 0, 0, 0.6]}], active=False),
        ]))
    return panel("ClassesPanel", 1700, 900, cards + [
        button("BtnSelectHero", "Choose", "_Select", 300, -380),
        button("BtnCloseClasses", "Back", "CloseClassesPanel", -300, -380),
    ])


def shop_panels():
    return [
        panel("ShopPanel", 900, 900, [
            button("BtnCloseShop", "Close", "_CloseShop", 0, -380),
            panel("BuyPanel", 600, 120, []),
        ], x=420),
        panel("NotEnoughPanel", 600, 300, [
            text("TxtNotEnough", "Not enough currency", 0, 60, width=560),
            button("BtnGetMoreCoin", "Get more", "_GetMoreCoin", -140, -70),
            button("BtnCancelNotEnough", "OK", "_CancelNotEnough", 140, -70),
        ]),
        node("HidePanel", components=[rect(1920, 1080), {"type": "Image", "colour": [0, 0, 0, 0.5]}], active=False),
    ]


def home_panels():
    return [
        panel("BeginPanel", 1920, 1080, [text("TxtBegin", "Loading...", width=600)], active=True),
        panel("MatchingPanel", 700, 360, [
            text("TxtGameMode", "", 0, 110, width=640),
            text("TxtTimeMatching", "0", 0, 20, width=200, font=48),
            button("BtnCancelBattle", "Cancel", "_CancelBattle", 0, -110),
        ]),
        panel("CompletePanel", 700, 320, [
            text("TxtCompleteTitle", "", 0, 60, width=640),
            button("BtnOkComplete", "OK", "_OkComplete", 0, -80),
        ]),
        panel("SettingPanel", 700, 360, [
            text("TxtGraphic", "Graphics", 0, 110),
            node("SettingSlider", 0, 20, [rect(500, 40), {"type": "Slider", "minValue": 0, "maxValue": 3,
                                                            "wholeNumbers": True, "value": 2}]),
            button("BtnSetGraphic", "Save", "_SetGraphic", -140, -110),
            button("BtnCancelSetting", "Cancel", "_CancelSetting", 140, -110),
        ]),
        panel("NoInternetPanel", 700, 300, [
            text("TxtNoInternet", "No internet connection", 0, 60, width=640),
            button("BtnRetry", "Retry", "Retry", 0, -70),
        ]),
        panel("InvitePanel", 800, 360, [
            text("TxtInviteLink", "", 0, 100, width=740),
            button("BtnOpenInvite", "Invite", "OpenInvite", -140, -110),
            button("BtnCancelInvite", "Later", "CancelInvite", 140, -110),
        ]),
        panel("QCPanel", 800, 360, [
            text("TxtQC", "New items in the shop", 0, 100, width=740),
            button("BtnVisitShop", "Shop", "VisitShop", -140, -110),
            button("BtnCancelQC", "Close", "CancelQCPanel", 140, -110),
        ]),
        panel("GiveTauntPanel", 700, 320, [
            text("TxtTaunt", "A free taunt for you", 0, 60, width=640),
            button("BtnReceiveTaunt", "Take it", "ReciciveTaunt", 0, -80),
        ]),
        panel("ConfirmWatchPanel", 800, 320, [
            text("TxtConfirmWatch", "", 0, 60, width=740),
            button("BtnYesWatch", "Watch", "_YesWatchAds", -140, -80),
            button("BtnNoWatch", "No", "_NoWatchAds", 140, -80),
        ]),
        panel("LimitAdsPanel", 700, 300, [
            text("TxtLimitAds", "No video right now", 0, 60, width=640),
            button("BtnOkLimitAds", "OK", "_OKLimitAds", 0, -70),
        ]),
    ]


def lobby_panels():
    return [
        panel("InsideRoomPanel", 1400, 900, []),
        panel("PanelOutRoom", 800, 320, [
            text("TxtOutRoomMess", "", 0, 60, width=740),
            button("BtnTurnoffPanelOutRoom", "OK", "TurnoffPanelOutRoom", 0, -80),
        ]),
    ]


def controller():
    canvas = "Canvas/"
    selection = canvas + "SelectionPanel/"
    home = {
        "type": "HomeManager", "heroPos": "HeroPos", "openShopHeroPos": "OpenShopHeroPos",
        "speedMoveHeroPos": 3.0, "speedRotateHero": 60.0, "audioSource": "HomeMusic",
        "characterIntros": ["HeroIntro"], "kazokick": "Kazokick",
        "selectionPanel": canvas + "SelectionPanel", "beginPanel": canvas + "BeginPanel",
        "gameModes": canvas + "GameModes", "matchingPanel": canvas + "MatchingPanel",
        "txtGameMode": canvas + "MatchingPanel/TxtGameMode", "txtTimeMatching": canvas + "MatchingPanel/TxtTimeMatching",
        "completePanel": canvas + "CompletePanel", "txtCompleteTitle": canvas + "CompletePanel/TxtCompleteTitle",
        "settingPanel": canvas + "SettingPanel", "settingSlider": canvas + "SettingPanel/SettingSlider",
        "noInternetPanel": canvas + "NoInternetPanel", "invitePanel": canvas + "InvitePanel",
        "txtInviteLink": canvas + "InvitePanel/TxtInviteLink", "QCPanel": canvas + "QCPanel",
        "giveTauntPanel": canvas + "GiveTauntPanel", "donateButton": selection + "DonateButton",
        "videoButton": selection + "VideoButton", "confirmWatchPanel": canvas + "ConfirmWatchPanel",
        "txtConfirmWatch": canvas + "ConfirmWatchPanel/TxtConfirmWatch", "limitAdsPanel": canvas + "LimitAdsPanel",
        **{key: selection + name for key, name in [
            ("txtName", "TxtName"), ("txtCoin", "TxtCoin"), ("txtDiamond", "TxtDiamond"), ("txtSpeed", "TxtSpeed"),
            ("txtHealth", "TxtHealth"), ("txtDamage", "TxtDamage"), ("txtVersion", "TxtVersion")]},
    }
    shop = {
        "type": "ShopManager", "heroShops": [f"{canvas}ClassesPanel/HeroCard{i}" for i in range(len(HEROES))],
        "classesPanel": canvas + "ClassesPanel", "shopPanel": canvas + "ShopPanel",
        "buyPanel": canvas + "ShopPanel/BuyPanel", "notEnoughPanel": canvas + "NotEnoughPanel",
        "hidePanel": canvas + "HidePanel", "coinBtn": selection + "CoinBtn",
    }
    lobby = {"type": "LobbyMainPanel", "InsideRoomPanel": canvas + "InsideRoomPanel",
             "PanelOutRoom": canvas + "PanelOutRoom", "txtOutRoomMess": canvas + "PanelOutRoom/TxtOutRoomMess"}
    # The view first, so the messages' receiver finds it in its awake.
    view = {"type": "NetworkView", "viewId": SCENE_VIEW_HOME, "synchronize": False}
    return node(CONTROLLER, components=[view, {"type": "HomeRPCFunctions"}, home, shop, lobby])


def scene():
    return {"name": "Home", "objects": [
        node("Main Camera", components=[{"type": "Camera", "fieldOfView": 50}]) | {
            "tag": "MainCamera", "position": [0, 1.4, -6]},
        # The turntable keeps a stand of its own under it; the shown hero is its second child.
        node("HeroPos", components=[], children=[node("Stand")]),
        node("OpenShopHeroPos", -1.6, 0) | {"rotation": [0, 25, 0]},
        node("HomeMusic", components=[{"type": "AudioSource", "clip": "HomeMusic", "loop": True,
                                       "playOnAwake": False, "volume": 0.6}]),
        controller(),
        # Centred on the reference screen: every panel below counts from its middle.
        node("Canvas", 960, 540, components=[rect(1920, 1080)], children=[
            selection_panel(), mode_list(), hero_cards(), *shop_panels(), *home_panels(), *lobby_panels()]),
    ]}


def main():
    SCENE.write_text(dump(scene()) + "\n")
    print("wrote scenes/Home.json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
