"""The menu scene: levels/menu/menu.json is its layout, without the cars; display_cars.toml says where the
cars from levels/cars/ go (the turntable's 3D cars, the car screen's list, prices and names, the pictures'
paint). The level select's grid is laid out here, clear of the medium rectangle."""

import json
import pathlib
import tomllib

import cars as car_sources


def find(objects: list[dict], path: str) -> dict:
    """The object at a slash path of names from the scene's roots."""
    node = {"children": objects}
    for name in path.split("/"):
        node = next((c for c in node.get("children", []) if c.get("name") == name), None)
        if node is None:
            raise ValueError(f"menu source: no object \"{path}\"")
    return node


def largest_id(objects: list[dict]) -> int:
    return max([o.get("id", 0) for o in objects] + [largest_id(o.get("children", [])) for o in objects] + [0])


def display_car(car: car_sources.Car, object_id: int, turntable_top: float) -> dict:
    mount = car.tuning["wheels"][0]
    lowest = car_sources.wheel_centre(car, mount)[1] - car.tuning["wheelRadius"]
    made = {"id": object_id, "name": f"Car{car.index}"}
    if car.index > 0:
        made["active"] = False
    made["transform"] = {"position": [0, round(turntable_top - lowest, 4), 0]}
    made["children"] = car_sources.drawn_parts(car)
    return made


def shade(colour: str, factor: float) -> str:
    rgb = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(c * factor):02x}" for c in rgb)


def paint_picture(picture: dict, car: car_sources.Car, cabin_shade: float) -> None:
    body = car.colour(car.source["body"].get("color", "body"))
    for child in picture.get("children", []):
        colour = {"Body": body, "Cabin": shade(body, cabin_shade)}.get(child["name"])
        for component in child.get("components", []):
            if colour and component["type"] == "Image":
                component["fields"]["color"] = colour


def name_row(row: dict, car: car_sources.Car) -> None:
    for child in row.get("children", []):
        for component in child.get("components", []) if child["name"] == "Name" else []:
            if component["type"] == "Text":
                component["fields"]["text"] = car.name.upper()


# The level select keeps to the left of the medium rectangle (top-right) that the menu shows over it when
# opened from a level: the column's centre sits at 30 % of the width, rows of 4-4-2.
LEVELS_PANEL = "MenuCanvas/LevelSelect/LevelsPanel"
LEVEL_COLUMN = 0.3
LEVEL_ROWS = (4, 4, 2)
LEVEL_BUTTON = (160, 143)
LEVEL_PITCH = (188, 172)
LEVEL_NUMBER_SIZE = 70
LEVEL_TITLE_WIDTH = 480


def place(node: dict, anchor: list[float], position: list[float], size: list[float] | None = None) -> None:
    fields = next(c for c in node["components"] if c["type"] == "RectTransform")["fields"]
    fields.update({"anchorMin": anchor, "anchorMax": anchor, "anchoredPosition": position})
    if size:
        fields["sizeDelta"] = size


def level_slot_positions() -> list[list[float]]:
    middle_row = (len(LEVEL_ROWS) - 1) / 2
    return [[(column - (count - 1) / 2) * LEVEL_PITCH[0], (middle_row - row) * LEVEL_PITCH[1]]
            for row, count in enumerate(LEVEL_ROWS) for column in range(count)]


def lay_out_levels(panel: dict) -> None:
    """Title, level buttons and CHANGE MODE in one column left of the rectangle on every screen shape."""
    size = list(LEVEL_BUTTON)
    title, grid, modes = (find(panel["children"], name) for name in ("Title", "Grid", "Btn_Modes"))
    place(title, [LEVEL_COLUMN, 1], [0, -130], [LEVEL_TITLE_WIDTH, 90])
    place(modes, [LEVEL_COLUMN, 0], [0, 90])
    place(grid, [LEVEL_COLUMN, 0.5], [0, 0], [LEVEL_PITCH[0] * max(LEVEL_ROWS), LEVEL_PITCH[1] * len(LEVEL_ROWS)])
    for slot, position in zip(grid["children"], level_slot_positions(), strict=True):
        place(slot, [0.5, 0.5], position, size)
        shadow, button = slot["children"]
        place(shadow, [0.5, 0.5], [0, -8], size)
        place(button, [0.5, 0.5], [0, 0], size)
        next(c for c in button["components"] if c["type"] == "Text")["fields"]["fontSize"] = LEVEL_NUMBER_SIZE


def menu_scene(folder: pathlib.Path, car_list: list[car_sources.Car]) -> dict:
    scene = json.loads((folder / "menu.json").read_text(encoding="utf-8"))
    with (folder / "display_cars.toml").open("rb") as file:
        config = tomllib.load(file)
    objects = scene["objects"]
    first_id = largest_id(objects) + 1
    holder = find(objects, config["holder"])
    holder["children"] = [display_car(car, first_id + car.index, config["turntable_top"]) for car in car_list]
    screen = find(objects, config["screen"])
    fields = next(c for c in screen["components"] if c["type"] == config["screen_component"])["fields"]
    fields["carModels"] = [first_id + car.index for car in car_list]
    fields["coinsValue"] = [car.price for car in car_list]
    pictures = find(objects, config["pictures"])["children"]
    for car, picture in zip(car_list, pictures):
        paint_picture(picture, car, config["cabin_shade"])
    for car, row in zip(car_list, find(objects, config["names"])["children"]):
        name_row(row, car)
    lay_out_levels(find(objects, LEVELS_PANEL))
    return scene
