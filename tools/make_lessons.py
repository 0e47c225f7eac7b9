#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the sample lessons in lessons/ as code page 437 files with CR LF line ends."""
import pathlib

CREDIT = "Wortfalke 4.0 - Vokabeldatei"

LESSONS = {
    "E5SCHULE.WFK": ("Englische Vokabeln.", "Lektion 1 - Klasse 5", "Thema: In der Schule", """
school■Schule
teacher■Lehrer, Lehrerin
pupil■Schüler, Schülerin
classroom■Klassenzimmer, Klassenraum
the board■die Tafel
pen■Füller, Stift
pencil■Bleistift
rubber■Radiergummi
ruler■Lineal
exercise book■Heft
schoolbag■Schultasche
desk■Schreibtisch, Pult
chair■Stuhl
door■Tür
window■Fenster
friend■Freund, Freundin
break■Pause
homework■Hausaufgabe(n)
to read■lesen
to write■schreiben
to listen (to)■zuhören, (an)hören
to speak■sprechen
to open■öffnen, aufmachen
to close■schließen, zumachen
to learn■lernen
to help sb■jdm helfen
to ask sb■jdn fragen
to answer■antworten
to be late■zu spät kommen
I'm sorry.■Es tut mir leid.
What's your name?■Wie heißt du?
My name is Tom.■Ich heiße Tom.
How old are you?■Wie alt bist du?
I am eleven.■Ich bin elf.
Where are you from?■Woher kommst du?
Let's go!■Lass uns gehen!, Los geht's!
easy■leicht, einfach
difficult■schwierig, schwer
right■richtig
wrong■falsch
Monday■Montag
Friday■Freitag
""".strip()),
    "E6FREIZT.WFK": ("Englische Vokabeln.", "Lektion 4 - Klasse 6", "Thema: Freizeit und Hobbys", """
free time■Freizeit
hobby■Hobby
to play football■Fußball spielen
to ride a bike■Fahrrad fahren
to swim■schwimmen
to go swimming■schwimmen gehen
to dance■tanzen
to sing■singen
to draw■zeichnen
to collect sth■etw sammeln
stamp■Briefmarke
to watch TV■fernsehen
film, movie■Film
cinema■Kino
music■Musik
to listen to music■Musik hören
a guitar■eine Gitarre
to play the piano■Klavier spielen
club■Verein, Klub, AG
team■Mannschaft, Team
to win■gewinnen
to lose■verlieren
match■Spiel, Match
weekend■Wochenende
at the weekend■am Wochenende
to meet sb■jdn treffen
to phone sb■jdn anrufen
to visit sb■jdn besuchen
party■Party, Feier
birthday■Geburtstag
present■Geschenk
I have got a dog.■Ich habe einen Hund.
She hasn't got a cat.■Sie hat keine Katze.
I don't like it.■Ich mag es nicht.
It is boring.■Es ist langweilig.
great, fantastic■toll, großartig
funny■lustig, witzig
favourite■Lieblings-
sometimes■manchmal
never■nie, niemals
often■oft
""".strip()),
    "E7REISEN.WFK": ("Englische Vokabeln.", "Lektion 2 - Klasse 7", "Thema: Eine Reise nach London", """
journey, trip■Reise
holiday(s)■Ferien, Urlaub
to travel■reisen
suitcase■Koffer
ticket■Fahrkarte, Eintrittskarte
station■Bahnhof
platform■Bahnsteig, Gleis
underground■U-Bahn
airport■Flughafen
plane■Flugzeug
to arrive■ankommen
to leave■abfahren, verlassen
to miss the train■den Zug verpassen
to book a room■ein Zimmer buchen
the sights■die Sehenswürdigkeiten
to go sightseeing■Sehenswürdigkeiten besichtigen
map■Landkarte, Stadtplan
guide■Führer, Führerin
bridge■Brücke
tower■Turm
river■Fluss
museum■Museum
to take photos■Fotos machen
souvenir■Andenken, Souvenir
to buy sth■etw kaufen
to spend money (on sth)■Geld (für etw) ausgeben
expensive■teuer
cheap■billig, preiswert
to get lost■sich verirren
to show sb the way■jdm den Weg zeigen
Excuse me.■Entschuldigung.
How much is it?■Wie viel kostet es?
I will be back soon.■Ich bin bald zurück.
We are not tired.■Wir sind nicht müde.
They could not find it.■Sie konnten es nicht finden.
It's two o'clock.■Es ist zwei Uhr.
tonight■heute Abend, heute Nacht
something■etwas
someone, somebody■jemand
abroad■im Ausland, ins Ausland
""".strip()),
    "F5FAMIL.WFK": ("Französische Vokabeln.", "Leçon 1 - Klasse 5", "Thema: Meine Familie", """
la famille■die Familie
le père■der Vater
la mère■die Mutter
les parents■die Eltern
le frère■der Bruder
la fille■die Tochter, das Mädchen
le fils■der Sohn
le grand-père■der Großvater, der Opa
la grand-mère■die Großmutter, die Oma
l'oncle■der Onkel
la tante■die Tante
le cousin■der Cousin, der Vetter
la cousine■die Cousine
un ami■ein Freund
une amie■eine Freundin
un chat■eine Katze
un chien■ein Hund
la maison■das Haus
l'appartement■die Wohnung
la chambre■das Zimmer, das Schlafzimmer
la cuisine■die Küche
le jardin■der Garten
habiter■wohnen
s'appeler■heißen
Je m'appelle Léa.■Ich heiße Léa.
Comment tu t'appelles?■Wie heißt du?
J'ai onze ans.■Ich bin elf Jahre alt.
être■sein
avoir■haben
aimer■mögen, lieben
préférer■vorziehen, lieber mögen
grand, grande■groß
petit, petite■klein
gentil, gentille■nett, freundlich
âgé, âgée■alt, betagt
jeune■jung
le frère aîné■der ältere Bruder
Ça va?■Wie geht's?
Ça va bien, merci.■Es geht gut, danke.
Au revoir!■Auf Wiedersehen!, Tschüss!
""".strip()),
    "F6ESSEN.WFK": ("Französische Vokabeln.", "Leçon 5 - Klasse 6", "Thema: Essen und Trinken", """
le petit-déjeuner■das Frühstück
le déjeuner■das Mittagessen
le dîner■das Abendessen
le pain■das Brot
le beurre■die Butter
le fromage■der Käse
le lait■die Milch
le café■der Kaffee
le thé■der Tee
l'eau■das Wasser
le jus d'orange■der Orangensaft
la viande■das Fleisch
le poisson■der Fisch
le poulet■das Hähnchen
les frites■die Pommes frites
les légumes■das Gemüse
la pomme de terre■die Kartoffel
la salade■der Salat
le fruit■das Obst, die Frucht
une pomme■ein Apfel
une poire■eine Birne
une fraise■eine Erdbeere
le gâteau■der Kuchen
la glace■das Eis
le sucre■der Zucker
le sel■das Salz
manger■essen
boire■trinken
acheter qc■etw kaufen
préparer■vorbereiten, zubereiten
goûter■probieren, kosten
avoir faim■Hunger haben
avoir soif■Durst haben
le marché■der Markt
la boulangerie■die Bäckerei
un kilo de■ein Kilo
une bouteille de■eine Flasche
C'est délicieux!■Das ist köstlich!, Das ist lecker!
Bon appétit!■Guten Appetit!
l'addition■die Rechnung
""".strip()),
    "F7STADT.WFK": ("Französische Vokabeln.", "Leçon 3 - Klasse 7", "Thema: In der Stadt", """
la ville■die Stadt
le village■das Dorf
la rue■die Straße
la place■der Platz
le quartier■das Viertel, der Stadtteil
le centre-ville■die Innenstadt
la gare■der Bahnhof
l'hôtel■das Hotel
l'église■die Kirche
la mairie■das Rathaus
le musée■das Museum
la bibliothèque■die Bibliothek, die Bücherei
la piscine■das Schwimmbad
le magasin■das Geschäft, der Laden
la pharmacie■die Apotheke
la poste■die Post
le pont■die Brücke
le feu■die Ampel
le bus■der Bus
le métro■die U-Bahn
à pied■zu Fuß
à droite■rechts, nach rechts
à gauche■links, nach links
tout droit■geradeaus
traverser■überqueren
tourner■abbiegen
chercher qc■etw suchen
trouver■finden
montrer qc à qn■jdm etw zeigen
demander le chemin■nach dem Weg fragen
Où est la gare?■Wo ist der Bahnhof?
C'est loin?■Ist es weit?
près de■nahe bei, in der Nähe von
loin de■weit (weg) von
devant■vor
derrière■hinter
à côté de■neben
en face de■gegenüber von
il y a■es gibt
Excusez-moi.■Entschuldigen Sie.
""".strip()),
}


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "lessons"
    out.mkdir(exist_ok=True)
    for name, (header, r1, r2, body) in LESSONS.items():
        lines = [header, CREDIT, "", r1, r2] + body.splitlines()
        for line in lines[5:]:
            foreign, german = line.split("■")
            assert foreign and german and len(foreign) <= 49 and len(german) <= 49, line
        assert 30 <= len(lines) - 5 <= 60, name
        data = "".join(l + "\r\n" for l in lines).encode("cp437")
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
