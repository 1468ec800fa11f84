#pragma once

#include <QString>

// The device family and vehicle kind this installation serves, and the debug
// and development modes. Set once at start-up, read everywhere.
enum class Family { None, TK40, TK7, KW60, KM60 };
enum class Vehicle { None, Car, Kart, Bike, Boat };

struct BuildFlags {
    bool InterpMode = false;      // development mode (the "<interp>" tag)
    bool DebugMode = false;       // failures reported, debug log written
    bool InterpErrorMode = false; // always equal to InterpMode: no error traps
    bool VehicleCar = false;
    bool VehicleKart = false;
    bool VehicleBike = false;
    bool VehicleBoat = false;
    bool HardwareKM60 = false;
    bool HardwareTK40 = false;
    bool HardwareTK7 = false;
    bool HardwareKW60 = false;

    // The family of the first set hardware flag in the order TK40, TK7, KW60, KM60.
    Family family() const
    {
        if (HardwareTK40) return Family::TK40;
        if (HardwareTK7) return Family::TK7;
        if (HardwareKW60) return Family::KW60;
        if (HardwareKM60) return Family::KM60;
        return Family::None;
    }
    // The vehicle of the first set vehicle flag in the order car, kart, bike, boat.
    Vehicle vehicle() const
    {
        if (VehicleCar) return Vehicle::Car;
        if (VehicleKart) return Vehicle::Kart;
        if (VehicleBike) return Vehicle::Bike;
        if (VehicleBoat) return Vehicle::Boat;
        return Vehicle::None;
    }
    // Raw data as rows of 8 bytes (TK40, KM60) rather than one byte stream.
    bool recordLayout() const { return HardwareTK40 || HardwareKM60; }
    bool streamLayout() const { return HardwareTK7 || HardwareKW60; }

    void setFamily(Family f)
    {
        HardwareKM60 = f == Family::KM60;
        HardwareTK40 = f == Family::TK40;
        HardwareTK7 = f == Family::TK7;
        HardwareKW60 = f == Family::KW60;
    }
    void setVehicle(Vehicle v)
    {
        VehicleCar = v == Vehicle::Car;
        VehicleKart = v == Vehicle::Kart;
        VehicleBike = v == Vehicle::Bike;
        VehicleBoat = v == Vehicle::Boat;
    }
};

// "TK40", "TK7", "KW60", "KM60"; empty for Family::None.
QString familyPrefix(Family f);
