// Orb: full colour where the surface faces the eye, fading to dark at the rim.
#version 120
uniform vec3 OrbColour;
varying float Rim;

void main() {
    gl_FragColor = vec4(OrbColour * (0.3 + 0.7 * Rim), 1.0);
}
