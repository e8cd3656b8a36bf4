// Fire: turbulence (the sum of the noise octaves' distances from their means) between two colours.
#version 120
uniform sampler3D Noise;
uniform float NoiseScale;
uniform vec3 Color1;
uniform vec3 Color2;
uniform vec3 Offset;
varying float LightIntensity;
varying vec3 MCposition;

void main() {
    vec4 n = texture3D(Noise, MCposition * NoiseScale + Offset);
    float turbulence = abs(n.r - 0.25) + abs(n.g - 0.125) + abs(n.b - 0.0625) + abs(n.a - 0.03125);
    turbulence = clamp(turbulence * 4.0, 0.0, 1.0);
    gl_FragColor = vec4(mix(Color1, Color2, turbulence) * LightIntensity, 1.0);
}
