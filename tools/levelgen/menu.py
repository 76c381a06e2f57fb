"""The menu scene: levels/menu/menu.json is its layout, without the cars; display_cars.toml says where the
cars from levels/cars/ go (the turntable's 3D cars, the car screen's list, prices and names, the pictures'
paint)."""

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
    return scene
