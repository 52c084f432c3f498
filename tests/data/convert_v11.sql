-- A database last written at schema version 11: a measuring point whose tacho factor 2 disagrees
-- with its gear ratio 3, a hall with factor 1 and speed 0, and sensors holding the old markers
-- -1 and 0 for "no limit". The point stores all six of its channel sensors.
CREATE TABLE Tbl_Info(ID INTEGER PRIMARY KEY ASC, Version INTEGER, Orvex_Version INTEGER, Route_Format INTEGER,
  OnlineLock TEXT, XmlInfo TEXT);
INSERT INTO Tbl_Info(ID, Version, Orvex_Version, Route_Format) VALUES(1, 11, 3000000, 1);
CREATE TABLE Tbl_Tree(ID INTEGER PRIMARY KEY ASC, Name TEXT, Parent INTEGER, SortId INTEGER, Type INTEGER,
  Speed_Hz REAL, Speed_Factor REAL, Tacho_Factor REAL, Stopped INTEGER);
INSERT INTO Tbl_Tree VALUES
  (1, 'Plant', 0, 0, 1, 1.7976931348623157e308, 1.0, 1.0, 0),
  (2, 'Fan', 1, 1, 2, 25.0, 1.0, 1.0, 0),
  (3, 'Bearing', 2, 2, 3, 1.7976931348623157e308, 3.0, 2.0, 0),
  (4, 'Hall', 1, 3, 1, 0.0, 1.0, 1.0, 0);
CREATE TABLE Tbl_Tree_Sensors(ID INTEGER PRIMARY KEY ASC, TreePos INTEGER, TreeId INTEGER, Channel INTEGER,
  SensorId INTEGER, Type INTEGER, K REAL, Q REAL, Pos TEXT, Angle REAL);
INSERT INTO Tbl_Tree_Sensors VALUES
  (1, 1, 3, 0, -1, 0, 100.0, -1.0, 'radial', 90.0),
  (2, 2, 3, 1, -1, 0, 100.0, 0.0, 'axial', 45.0),
  (3, 3, 3, 2, -1, 0, 100.0, 5.0, 'radial', 10.0),
  (4, 4, 3, 0, -1, 0, 100.0, 5.0, 'radial', 10.0),
  (5, 5, 3, 1, -1, 0, 100.0, 5.0, 'radial', 10.0),
  (6, 6, 3, 2, -1, 0, 100.0, 5.0, 'radial', 10.0);
CREATE TABLE Tbl_Sensors(ID INTEGER PRIMARY KEY ASC, Name TEXT, Type INTEGER, Dimension INTEGER, K REAL, K2 REAL,
  K3 REAL, Q REAL, Q2 REAL, Q3 REAL);
INSERT INTO Tbl_Sensors VALUES
  (1, 'Triaxial', 1, 0, 100.0, 100.0, 100.0, -1.0, 0.0, 0.0),
  (2, 'Single', 0, 0, 100.0, 100.0, 100.0, 0.0, -1.0, 0.0);
